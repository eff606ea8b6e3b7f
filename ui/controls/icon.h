#pragma once

#include <cstdint>

#include "ui/description.h"

namespace ui {

enum class IconGlyph : std::uint8_t { add };

// One of the standard icons, drawn as a vector so it is crisp at any scale.
struct Icon {
  using Role = Control;

  IconGlyph glyph = IconGlyph::add;

  friend bool operator==(const Icon&, const Icon&) = default;
};

}  // namespace ui
