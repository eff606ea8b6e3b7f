#pragma once

namespace ui::qt {

// A pointer to a `Type` member of `Class`: the field of a kind that a slot or a
// setting reads, or the setter that a slot calls.
template <class Class, class Type>
using MemberOf = Type Class::*;

}  // namespace ui::qt
