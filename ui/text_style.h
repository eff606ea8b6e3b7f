#pragma once

// How a piece of text is drawn: its size, weight, colour and face.

#include <cstdint>
#include <string>

#include "ui/colour.h"

namespace ui {

enum class FontWeight : std::uint16_t { regular = 400, medium = 500, bold = 700 };

struct TextStyle {
  int pixelSize = 14;  // logical pixels
  FontWeight weight = FontWeight::regular;
  Colour colour{};
  std::string family{};  // empty: the toolkit's own face

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextStyles {
  TextStyle body;            // the default style for text on the page's background
  TextStyle topBarTitle;     // the top bar's title
  TextStyle mediumHeadline;  // a number or short line that must stand out

  friend bool operator==(const TextStyles&, const TextStyles&) = default;
};

}  // namespace ui
