#pragma once

namespace ui::qt {

// A pointer to a `Type` member of `Class`. Declarations use this name rather than
// `Type Class::*name`, which clang-format 14 and 19 space differently.
template <class Class, class Type>
using MemberOf = Type Class::*;

}  // namespace ui::qt
