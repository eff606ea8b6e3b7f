#pragma once

// What the user set on the desktop to read the screen by, and the sizes and scales
// of it that the page follows.

#include <optional>
#include <string>

namespace ui {

// The interface font sizes, in logical pixels, that a person can read the page by
// (docs/design.md has the reasons): from 4 px, below which a letter's shape is lost
// in two pixels of height, to 320 px, at which the page's widest line is as wide
// as the widest screens (8K). GNOME's Large Text ranges from 0.5 to 3.
inline constexpr double smallestReadablePixels = 4;
inline constexpr double largestReadablePixels = 320;
inline constexpr double smallestTextScale = 0.5;
inline constexpr double largestTextScale = 3;

// Whether a font size that the desktop gives, in logical pixels, is one to read by.
// Anything else (0, not a number, 1e-300 or 2^31) is no setting, and the page keeps
// its own.
[[nodiscard]] bool isReadableSize(double pixels);
// Whether a text scale that the desktop gives is one to read by; anything else
// leaves the text at the size it has.
[[nodiscard]] bool isReadableScale(double scale);

// A size in points as logical pixels, at the 96 px to the inch that Qt and GTK lay
// text out by (4/3 px to the point). Desktops name their fonts in points; the page
// measures everything in logical pixels.
[[nodiscard]] double pixelsFromPoints(double points);

// A font as the desktop names it for its interface: a family and its size.
struct InterfaceFont {
  std::string family;
  double pixels = 0;  // logical pixels

  friend bool operator==(const InterfaceFont&, const InterfaceFont&) = default;
};

// What the user set on the desktop to read the screen by. The default, nothing set,
// leaves a theme exactly as it was designed.
struct ReadingSettings {
  std::optional<InterfaceFont> font{};  // the interface font, if the desktop names one
  // Text scaling that the window system does not apply itself (GNOME's Large Text
  // on Wayland; on X11 it arrives as the display's resolution and scales everything).
  double textScale = 1.0;
  bool highContrast = false;

  // The interface font, where its size is one to read by (isReadableSize); none
  // otherwise.
  [[nodiscard]] const InterfaceFont* fontToReadBy() const;
  // The size at which text designed at `designedPixels` is read, where these
  // settings change it: the interface font's size where there is one to read by,
  // times the text scale (where it is one, isReadableScale); in whole logical
  // pixels. None where neither is set. The theme's body text and the application's
  // font both take their size from here.
  [[nodiscard]] std::optional<int> textPixels(double designedPixels) const;

  friend bool operator==(const ReadingSettings&, const ReadingSettings&) = default;
};

namespace detail {

// A size worked out in logical pixels, in whole ones: at least 1, and at most the
// largest int, so that a size too large for one saturates instead of wrapping.
[[nodiscard]] int wholePixels(double pixels);

}  // namespace detail

}  // namespace ui
