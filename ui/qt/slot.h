#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

#include "ui/description.h"
#include "ui/qt/member_of.h"
#include "ui/qt/part.h"

namespace ui::qt {

// One named place of a control: a member of its kind that holds a description
// (always there), an optional one, or a list (which must come last: its places
// follow one another), and the member function of what the realiser made that
// puts a child there. A setter that takes a Part draws a painting itself; one
// that takes a WidgetOrLayout is given a widget for it.
template <class Kind, class Member, class Made, class Put>
struct Slot {
  MemberOf<Kind, Member> member;
  MemberOf<Made, Put> put;
};

template <class Kind, class Member, class Made, class Put>
constexpr Slot<Kind, Member, Made, Put> slot(MemberOf<Kind, Member> member,
                                             MemberOf<Made, Put> put) {
  return {member, put};
}

// Whether `T` is a tuple of slots from fields of `Kind` to setters of `Made`: what
// a realiser's `places` is.
template <class T, class Kind, class Made>
inline constexpr bool slotsOf = false;
template <class... Members, class... Puts, class Kind, class Made>
inline constexpr bool slotsOf<std::tuple<Slot<Kind, Members, Made, Puts>...>, Kind, Made> = true;

namespace detail {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// The places of one slot: a list has as many as it holds, anything else one.
template <class Kind, class Member, class Made, class Put>
void collect(const Kind& kind, const Slot<Kind, Member, Made, Put>& s,
             std::vector<const Description*>& out) {
  const Member& value = kind.*(s.member);
  if constexpr (std::same_as<Member, Description>) {
    out.push_back(&value);
  } else if constexpr (std::same_as<Member, std::optional<Description>>) {
    out.push_back(value ? &*value : nullptr);
  } else {
    static_assert(IsList<Member>::value, "a slot holds a description, an optional or a list");
    for (const Description& child : value) {
      out.push_back(&child);
    }
  }
}

// Whether the slot's setter takes a Part, paintings included.
template <class Made, class Put>
inline constexpr bool takesPart = std::invocable<Put Made::*, Made&, Part> ||
                                  std::invocable<Put Made::*, Made&, std::size_t, Part>;

// Says whether `place` falls in the slot, and if so, whether the slot draws
// paintings; `first` is the slot's first place, moved on past it.
template <class Kind, class Member, class Made, class Put>
bool paintingsAt(const Slot<Kind, Member, Made, Put>& /*slot*/, std::size_t& first,
                 std::size_t place, bool& draws) {
  if (IsList<Member>::value || place == first) {
    draws = takesPart<Made, Put>;
    return true;
  }
  ++first;
  return false;
}

// Calls the slot's setter when `place` falls in it; `first` is the slot's first
// place, moved on past it when it does not.
template <class Kind, class Member, class Made, class Put>
bool put(Made& made, const Slot<Kind, Member, Made, Put>& s, std::size_t& first, std::size_t place,
         Part child) {
  const auto call = [&](auto&&... index) {
    if constexpr (takesPart<Made, Put>) {
      (made.*(s.put))(index..., child);
    } else {
      (made.*(s.put))(index..., WidgetOrLayout{child.widget, child.layout});
    }
  };
  if constexpr (IsList<Member>::value) {
    call(place - first);
    return true;
  } else {
    if (place == first) {
      call();
      return true;
    }
    ++first;
    return false;
  }
}

}  // namespace detail
}  // namespace ui::qt
