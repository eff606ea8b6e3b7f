#pragma once

#include <array>
#include <cstdint>

namespace ui {

// An opaque sRGB colour, 0xRRGGBB.
struct Colour {
  std::uint32_t rgb = 0;

  [[nodiscard]] constexpr int red() const { return static_cast<int>((rgb >> 16U) & 0xffU); }
  [[nodiscard]] constexpr int green() const { return static_cast<int>((rgb >> 8U) & 0xffU); }
  [[nodiscard]] constexpr int blue() const { return static_cast<int>(rgb & 0xffU); }
  // WCAG relative luminance, 0 (black) to 1 (white).
  [[nodiscard]] double luminance() const;

  friend constexpr bool operator==(Colour, Colour) = default;
};

// A family of ten shades of one hue, from the lightest (50) to the darkest (900).
struct ColourFamily {
  std::array<Colour, 10> shades;  // 50, 100, 200, ..., 900

  // The shade by its usual number: 50, 100, 200, ... 900. 500 is the family's own colour.
  [[nodiscard]] Colour shade(int number) const;

  [[nodiscard]] static ColourFamily blue();

  friend bool operator==(const ColourFamily&, const ColourFamily&) = default;
};

enum class FontWeight : std::uint16_t { regular = 400, medium = 500, bold = 700 };

struct TextStyle {
  int pixelSize = 14;  // logical pixels
  FontWeight weight = FontWeight::regular;
  Colour colour;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextStyles {
  TextStyle body;            // the default style for text on the page's background
  TextStyle topBarTitle;     // the top bar's title
  TextStyle mediumHeadline;  // a number or short line that must stand out

  friend bool operator==(const TextStyles&, const TextStyles&) = default;
};

// Every colour and text style that the controls draw with. Built from one primary
// colour family; everything else is derived from it, so a theme is fully described
// by the family it came from.
struct Theme {
  ColourFamily primaryFamily;
  Colour primary;         // top bar, action button
  Colour onPrimary;       // text and icons drawn on the primary colour
  Colour primaryPressed;  // the action button while held down
  Colour surface;         // the page's background
  Colour onSurface;       // text on the page's background
  Colour outline;         // the entry field's border
  TextStyles text;

  [[nodiscard]] static Theme fromPrimaryFamily(const ColourFamily& family);

  friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace ui
