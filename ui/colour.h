#pragma once

// A colour as the theme holds it, and the contrast that WCAG measures between two.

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

// The WCAG contrast ratio of two opaque colours: (L1 + 0.05) / (L2 + 0.05) with L1 the
// lighter one's relative luminance, from 1 (the same luminance) to 21 (black and white).
// The order of the two does not matter.
[[nodiscard]] double contrastRatio(Colour a, Colour b);

}  // namespace ui
