// Every control kind with its realiser, in one place. A new control is one new
// header beside these (its widget or layout and its realiser) and one line here.

#include <QtGlobal>
#include <typeindex>
#include <unordered_map>

#include "ui/qt/action_button.h"
#include "ui/qt/application_shell.h"
#include "ui/qt/centre.h"
#include "ui/qt/column.h"
#include "ui/qt/entry_field.h"
#include "ui/qt/icon.h"
#include "ui/qt/page_layout.h"
#include "ui/qt/realiser.h"
#include "ui/qt/text_label.h"
#include "ui/qt/top_bar.h"

namespace ui::qt {

namespace {

template <class... Realisers>
struct Registry {
  // One realiser of each kind, made once, for the life of the process.
  std::unordered_map<std::type_index, const ControlRealiser*> byKind{
      {typeid(KindOf<Realisers>), &instance<Realisers>()}...};

  template <class R>
  static const R& instance() {
    static const R realiser;
    return realiser;
  }
};

}  // namespace

const ControlRealiser& realiserFor(std::type_index kind) {
  static const Registry<ApplicationShellRealiser,  //
                        PageLayoutRealiser,        //
                        TopBarRealiser,            //
                        TextLabelRealiser,         //
                        CentreRealiser,            //
                        ColumnRealiser,            //
                        EntryFieldRealiser,        //
                        IconRealiser,              //
                        ActionButtonRealiser>
      registry;
  const auto found = registry.byKind.find(kind);
  if (found == registry.byKind.end()) {
    qFatal("ui: the control kind %s has no realiser; add one to ui/qt/registry.cpp", kind.name());
  }
  return *found->second;
}

}  // namespace ui::qt
