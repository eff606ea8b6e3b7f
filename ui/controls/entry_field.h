#pragma once

#include <cstdint>
#include <string>

#include "ui/description.h"

namespace ui {

enum class FieldBorder : std::uint8_t { none, outlined };

struct EntryDecoration {
  std::string hint;  // shown while the field is empty
  FieldBorder border = FieldBorder::outlined;

  friend bool operator==(const EntryDecoration&, const EntryDecoration&) = default;
};

// A one-line plain-text field. The field, not the description, owns what is typed,
// with its caret, selection and undo history; they survive every rebuild for as
// long as the field keeps its kind and place.
struct EntryField {
  using Role = Control;

  EntryDecoration decoration;

  friend bool operator==(const EntryField&, const EntryField&) = default;
};

}  // namespace ui
