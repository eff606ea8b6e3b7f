// Every control kind with its realiser, in one place. A new control is one new
// header beside these (its widget or layout and its realiser) and one line here.

#include "ui/qt/registry.h"

#include <cxxabi.h>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <typeindex>

#include "ui/qt/action_button.h"
#include "ui/qt/application_shell.h"
#include "ui/qt/centre.h"
#include "ui/qt/column.h"
#include "ui/qt/entry_field.h"
#include "ui/qt/icon.h"
#include "ui/qt/page_layout.h"
#include "ui/qt/text_label.h"
#include "ui/qt/top_bar.h"

namespace ui::qt {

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
    // The kind's name as it is written in the code, not as the linker spells it.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status), &std::free);
    qFatal("ui: the control kind %s has no realiser; add one to ui/qt/registry.cpp",
           status == 0 ? name.get() : kind.name());
  }
  return *found->second;
}

}  // namespace ui::qt
