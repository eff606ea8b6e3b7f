#pragma once

#include <functional>

#include "ui/probe.h"

namespace ui::qt {

// For a realiser's `apply`: calls `set` with the new value of `field` (a member of
// the kind, or any function of it) when there is no previous description or the
// value differs from the previous one, and counts one setting applied (however
// many Qt setters `set` calls).
template <class Kind, class Field, class Setter>
void whenChanged(const Kind* previous, const Kind& next, Field field, Setter&& set) {
  const auto& value = std::invoke(field, next);
  if (previous == nullptr || !(std::invoke(field, *previous) == value)) {
    std::invoke(set, value);
    ++probe().settingsApplied;
  }
}

// The same for what the widget takes from a field rather than the field itself:
// `project` gives it, and `set` is called when it differs, not whenever the field
// does (whether a handler is set, not which one).
template <class Kind, class Field, class Projection, class Setter>
void whenChanged(const Kind* previous, const Kind& next, Field field, Projection project,
                 Setter&& set) {
  whenChanged(
      previous, next,
      [&](const Kind& kind) -> decltype(auto) {
        return std::invoke(project, std::invoke(field, kind));
      },
      set);
}

// Whether a handler (or anything with a test for being empty) is set.
inline constexpr auto isSet = [](const auto& held) { return static_cast<bool>(held); };

}  // namespace ui::qt
