#pragma once

#include <functional>

#include "ui/probe.h"

namespace ui::qt {

// For a realiser's `apply`: calls `set` with the new value of `field` (a member of
// the kind) when there is no previous description or the field differs from it,
// and counts one setting applied (however many Qt setters `set` calls).
template <class Kind, class Field, class Setter>
void whenChanged(const Kind* previous, const Kind& next, Field field, Setter&& set) {
  const auto& value = std::invoke(field, next);
  if (previous == nullptr || !(std::invoke(field, *previous) == value)) {
    set(value);
    ++probe().settingsApplied;
  }
}

}  // namespace ui::qt
