#pragma once

#include "ui/probe.h"
#include "ui/qt/member_of.h"

namespace ui::qt {

// For a realiser's `apply`: calls `set` with the new value of `field` when there
// is no previous description or the field differs from it, and counts one
// changed setting (however many Qt setters `set` calls).
template <class Kind, class Field, class Setter>
void whenChanged(const Kind* previous, const Kind& next, MemberOf<Kind, Field> field,
                 Setter&& set) {
  if (previous == nullptr || !(previous->*field == next.*field)) {
    set(next.*field);
    ++probe().propertiesSet;
  }
}

}  // namespace ui::qt
