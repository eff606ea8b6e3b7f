// The realisers by kind: the layer's own control kinds (listed by the controls,
// controls/layer_kinds.cpp), and those registered since.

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

Realisers& realisers() {
  static Realisers byKind = [] {
    Realisers kinds;
    for (const auto& [kind, realiser] : detail::layerKinds()) {
      kinds.emplace(kind, realiser);
    }
    return kinds;
  }();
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
