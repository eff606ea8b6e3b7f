#pragma once

// The shades of one hue that a theme is built from.

#include <array>

#include "ui/colour.h"

namespace ui {

// A family of ten shades of one hue, from the lightest (50) to the darkest (900).
struct ColourFamily {
  std::array<Colour, 10> shades;  // 50, 100, 200, ..., 900

  // The shade by its usual number: 50, 100, 200, ... 900. 500 is the family's own colour.
  [[nodiscard]] Colour shade(int number) const;

  [[nodiscard]] static ColourFamily blue();
  // A light family: too light for white content, and even its 900 is lighter than 3:1
  // against a white page.
  [[nodiscard]] static ColourFamily yellow();
  // A mid family: its 500 is too light for a white title, its 700 is not.
  [[nodiscard]] static ColourFamily teal();

  friend bool operator==(const ColourFamily&, const ColourFamily&) = default;
};

}  // namespace ui
