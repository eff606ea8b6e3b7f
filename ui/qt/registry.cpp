// The realisers by kind: the layer's own control kinds, listed here, and those
// registered since.

#include "ui/qt/registry.h"

#include <cxxabi.h>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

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

namespace {

using Realisers = std::unordered_map<std::type_index, const ControlRealiser*>;

// Expands the pack into one map entry per realiser, keyed by the type of its `Kind`. Were two to
// share a kind, the first listed would stay, since building a map from a list skips keys it
// already holds.
template <class... R>
Realisers listed() {
  return {{typeid(typename R::Kind), &detail::realiserInstance<R>()}...};
}

// Built on the first call, whichever function makes it, so a registration that runs during static
// initialisation still finds the listed kinds already in the map.
Realisers& realisers() {
  static Realisers byKind = listed<ApplicationShellRealiser,  //
                                   PageLayoutRealiser,        //
                                   TopBarRealiser,            //
                                   TextLabelRealiser,         //
                                   CentreRealiser,            //
                                   ColumnRealiser,            //
                                   EntryFieldRealiser,        //
                                   IconRealiser,              //
                                   ActionButtonRealiser>();
  return byKind;
}

}  // namespace

// The last registration for a kind wins, even over a listed one. Only the address is kept, so
// `realiser` must outlive every later lookup.
void detail::addRealiser(std::type_index kind, const ControlRealiser& realiser) {
  realisers()[kind] = &realiser;
}

const ControlRealiser& realiserFor(std::type_index kind) {
  const auto found = realisers().find(kind);
  if (found == realisers().end()) {
    // The kind's name as it is written in the code, not as the linker spells it.
    int status = 0;
    // `__cxa_demangle` allocates the name with malloc, hence `std::free`. On failure `status` is
    // not zero and the raw name is printed.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status), &std::free);
    // Does not return, so the end iterator is never dereferenced below.
    qFatal(
        "ui: the control kind %s has no realiser; register one with "
        "ui::qt::registerRealiser",
        status == 0 ? name.get() : kind.name());
  }
  return *found->second;
}

}  // namespace ui::qt
