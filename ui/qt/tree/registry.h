#pragma once

#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ui/qt/tree/control_realiser.h"
#include "ui/qt/tree/realiser.h"

namespace ui::qt {

namespace detail {

// The one instance of a realiser, held to the realiser template's promises here,
// so wherever it is listed or registered.
template <class R>
const R& realiserInstance() {
  static_assert(R::sound());
  static const R realiser;
  return realiser;
}

void addRealiser(std::type_index kind, const ControlRealiser& realiser);

using KindAndRealiser = std::pair<std::type_index, const ControlRealiser*>;

// The layer's own control kinds with their realisers. The controls list them
// (controls/layer_kinds.cpp); the tree knows none of them by name.
[[nodiscard]] std::vector<KindAndRealiser> layerKinds();

template <class... R>
[[nodiscard]] std::vector<KindAndRealiser> listed() {
  return {{typeid(typename R::Kind), &realiserInstance<R>()}...};
}

}  // namespace detail

// Makes `R` the realiser of its kind, for the rest of the process: a control kind
// that the layer does not know itself (a program's or a test's own) is realised
// from then on. Call it before a description of the kind is first mounted;
// the layer's own kinds (controls/layer_kinds.cpp) need no call.
template <class R>
void registerRealiser() {
  detail::addRealiser(typeid(typename R::Kind), detail::realiserInstance<R>());
}

}  // namespace ui::qt
