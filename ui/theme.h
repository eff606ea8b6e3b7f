#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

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

// Whether a number that the desktop gives can be a size or a scale: finite and
// above zero. Anything else is taken as not set.
[[nodiscard]] bool isSize(double value);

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

  // The interface font, where its size is one (isSize); none otherwise.
  [[nodiscard]] const InterfaceFont* fontToReadBy() const;
  // The size at which text designed at `designedPixels` is read, where these
  // settings change it: the interface font's size where there is one, times the
  // text scale (where it is one); in whole logical pixels, at least 1. None where
  // neither is set. The theme's body text and the application's font both take
  // their size from here.
  [[nodiscard]] std::optional<int> textPixels(double designedPixels) const;

  friend bool operator==(const ReadingSettings&, const ReadingSettings&) = default;
};

// Every colour and text style that the controls draw with. Built from one primary
// colour family; everything else is derived from it, so a theme is fully described
// by the family it came from.
//
// fromPrimaryFamily meets WCAG 2.2 AA for whatever family it is given (shades ordered
// from light to dark): text 4.5:1 against what is behind it (3:1 for text of 24 px, or
// bold from 18.66 px), control boundaries, icons and focus indicators 3:1. With high
// contrast asked for, forReading meets AAA: text 7:1 (large text 4.5:1), and 4.5:1
// for boundaries, icons and focus indicators. That holds only if the controls draw
// each colour where its comment says.
struct Theme {
  ColourFamily primaryFamily;
  Colour primary;         // the top bar, the action button's disc at rest
  Colour onPrimary;       // the top bar's title and the action button's icon, in every state
  Colour primaryHover;    // the action button's disc under the mouse (drawn as is, not lightened)
  Colour primaryPressed;  // the action button's disc while held down
  // Set when the disc, in any of its three states, is below 3:1 against the surface (a
  // light family): a ring of this colour, 2 px wide, drawn on the disc's outer edge inside
  // it, in every state, so that the button's shape still stands out from the page.
  std::optional<Colour> actionButtonBoundary;
  Colour surface;    // the page's background, and the entry field's background
  Colour onSurface;  // text on the page's background
  Colour hint;       // the entry field's hint, drawn on the field's background (the surface)
  // The entry field's border while it is not focused: 1 px, 2 px inside the field's edge.
  Colour outline;
  // The keyboard focus. It is 3:1 against the surface, so every pixel it covers that
  // showed the surface before changes by 3:1 or more:
  // - the action button: a 2 px ring outside the disc, with at least 1 px of surface
  //   left between the two so that the ring never reads as part of the disc, and clear
  //   of the disc's shadow (a shadow is not surface: leave it inside the ring, or out);
  // - the entry field: 3 px in this colour, the 2 px of surface outside the outline and
  //   the outline's own pixel. The outer 2 px change by 3:1 or more; the outline's pixel
  //   only from the outline to this colour, which may be less.
  Colour focusIndicator;
  Colour selection;    // the background of selected text in the entry field
  Colour onSelection;  // selected text
  TextStyles text;

  [[nodiscard]] static Theme fromPrimaryFamily(const ColourFamily& family);

  // This theme as the user's reading settings ask for it: the body text at the
  // size that they read it at (ReadingSettings::textPixels), the other styles in
  // the same face, keeping their proportion to the body and their weights; with high
  // contrast, every colour derived anew from the primary family for AAA. The
  // default settings give this theme unchanged. Colours never get lighter for larger
  // text: they are chosen for the stricter of the designed sizes and those in force.
  [[nodiscard]] Theme forReading(const ReadingSettings& reading) const;

  friend bool operator==(const Theme&, const Theme&) = default;
};

}  // namespace ui
