#pragma once

#include <typeindex>
#include <typeinfo>

#include "ui/qt/tree/control_realiser.h"
#include "ui/qt/tree/realiser.h"

namespace ui::qt {

namespace detail {

// The one instance of a realiser, held to the realiser template's promises here,
// so wherever it is registered.
template <class R>
const R& realiserInstance() {
  static_assert(R::sound());
  static const R realiser;
  return realiser;
}

void addRealiser(std::type_index kind, const ControlRealiser& realiser);

}  // namespace detail

// Makes `R` the realiser of its kind, for the rest of the process. Call it before
// a description of the kind is first mounted. The tree knows no kind by name: the
// layer's own are registered by their room as the program starts
// (controls/layer_kinds.cpp), a program's or a test's own by that code.
template <class R>
void registerRealiser() {
  detail::addRealiser(typeid(typename R::Kind), detail::realiserInstance<R>());
}

}  // namespace ui::qt
