#pragma once

#include <typeindex>
#include <unordered_map>

#include "ui/qt/control_realiser.h"
#include "ui/qt/realiser.h"

namespace ui::qt {

// A set of realisers by the kind each realises, each checked against the
// realiser template's promises as it is listed here, and made once, for the life
// of the process. registry.cpp lists the layer's own.
template <class... Realisers>
struct Registry {
  static_assert((Realisers::sound() && ...));

  std::unordered_map<std::type_index, const ControlRealiser*> byKind{
      {typeid(typename Realisers::Kind), &instance<Realisers>()}...};

  template <class R>
  static const R& instance() {
    static const R realiser;
    return realiser;
  }
};

}  // namespace ui::qt
