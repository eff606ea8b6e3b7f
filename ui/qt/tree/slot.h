#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ui/description.h"
#include "ui/qt/tree/part.h"

namespace ui::qt {

// One named place of a control: the field of its kind that holds what goes there,
// and the member function of what the realiser made that puts a child there. The
// field holds a description (always there), an optional one, or a list, whose
// places follow one another to the end of the control's places; a list's setter
// takes the index within the list before the child. A setter that takes a Part
// draws a painting itself; one that takes a WidgetOrLayout is given a widget for
// it.
template <class Field, class Put>
struct Slot {
  Field field;
  Put put;
};

template <class Field, class Put>
constexpr Slot<Field, Put> slot(Field field, Put put) {
  return {field, put};
}

namespace detail {

// What `field` holds in a `Kind`.
template <class Field, class Kind>
using Held = std::remove_cvref_t<std::invoke_result_t<const Field&, const Kind&>>;

template <class T>
inline constexpr bool isList = std::same_as<T, std::vector<Description>>;

template <class T>
inline constexpr bool holdsDescriptions =
    std::same_as<T, Description> || std::same_as<T, std::optional<Description>> || isList<T>;

// Whether `put` puts a `Child` into a `Made`, after the index for a list.
template <class Put, class Made, class Child, bool list>
inline constexpr bool puts = list ? std::invocable<const Put&, Made&, std::size_t, Child>
                                  : std::invocable<const Put&, Made&, Child>;

// Whether a slot from `Field` to `Put` takes a field of `Kind` that holds
// descriptions to a setter of `Made` that takes what goes there.
template <class Field, class Put, class Kind, class Made>
consteval bool fits() {
  if constexpr (std::invocable<const Field&, const Kind&>) {
    using Value = Held<Field, Kind>;
    return holdsDescriptions<Value> &&
           (puts<Put, Made, Part, isList<Value>> || puts<Put, Made, WidgetOrLayout, isList<Value>>);
  } else {
    return false;
  }
}

template <class S, class Kind, class Made>
struct SlotOf : std::false_type {};
template <class Field, class Put, class Kind, class Made>
struct SlotOf<Slot<Field, Put>, Kind, Made> : std::bool_constant<fits<Field, Put, Kind, Made>()> {};

// Whether a realiser's `places`, of type `T`, are slots of `Kind` and `Made`.
template <class T, class Kind, class Made>
inline constexpr bool slotsOf = false;
template <class... Slots, class Kind, class Made>
inline constexpr bool slotsOf<std::tuple<Slots...>, Kind, Made> =
    std::conjunction_v<SlotOf<Slots, Kind, Made>...>;

template <class S, class Kind>
inline constexpr bool isListSlot = isList<Held<decltype(S::field), Kind>>;

// Whether no list slot comes before the last slot: each slot before it has one
// place, so place n is slot n's, and a list at the end has all the rest.
template <class Kind, class... Slots>
consteval bool listOnlyLast(const std::tuple<Slots...>* /*places*/) {
  constexpr std::size_t count = sizeof...(Slots);
  constexpr std::array<bool, count + 1> lists{isListSlot<Slots, Kind>..., false};
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (lists.at(i)) {
      return false;
    }
  }
  return true;
}

// The places of a field, in order: one for a description or an optional one (null
// when it is empty), one for each description of a list.
inline void collect(const Description& held, std::vector<const Description*>& out) {
  out.push_back(&held);
}
inline void collect(const std::optional<Description>& held, std::vector<const Description*>& out) {
  out.push_back(held ? &*held : nullptr);
}
inline void collect(const std::vector<Description>& held, std::vector<const Description*>& out) {
  for (const Description& child : held) {
    out.push_back(&child);
  }
}

}  // namespace detail
}  // namespace ui::qt
