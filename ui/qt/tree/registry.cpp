// The realisers by kind, as they were registered: the layer's own kinds by their
// room as the program starts, a program's or a test's own by that code.

#include "ui/qt/tree/registry.h"

#include <cxxabi.h>
#include <QtGlobal>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace ui::qt {

namespace {

using Realisers = std::unordered_map<std::type_index, const ControlRealiser*>;

// Made on first use, so that a registration from another file's static
// initialiser finds it whatever order the files are initialised in.
Realisers& realisers() {
  static Realisers byKind;
  return byKind;
}

}  // namespace

void detail::addRealiser(std::type_index kind, const ControlRealiser& realiser) {
  realisers()[kind] = &realiser;
}

const ControlRealiser& realiserFor(std::type_index kind) {
  const auto found = realisers().find(kind);
  if (found == realisers().end()) {
    // The kind's name as it is written in the code, not as the linker spells it.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status), &std::free);
    qFatal(
        "ui: the control kind %s has no realiser; register one with "
        "ui::qt::registerRealiser",
        status == 0 ? name.get() : kind.name());
  }
  return *found->second;
}

}  // namespace ui::qt
