#include "ui/theme.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace ui {

namespace {

double linearChannel(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double contrastRatio(Colour a, Colour b) {
  double la = a.luminance();
  double lb = b.luminance();
  if (la < lb) {
    std::swap(la, lb);
  }
  return (la + 0.05) / (lb + 0.05);
}

constexpr Colour white{0xffffff};
constexpr Colour black{0x000000};
// Near-black rather than black for body text: softer on white, still 16:1.
constexpr Colour ink{0x1c1b1f};

// White wherever it keeps 3:1, the minimum for icons and large text; black on
// the light shades where it would not. Mid-tone blues (500: 3.1:1) keep white
// text, as users of such bars expect.
Colour contrastingColour(Colour background) {
  constexpr double minimumForLargeText = 3.0;
  return contrastRatio(background, white) >= minimumForLargeText ? white : black;
}

}  // namespace

double Colour::luminance() const {
  return 0.2126 * linearChannel(red()) + 0.7152 * linearChannel(green()) +
         0.0722 * linearChannel(blue());
}

Colour ColourFamily::shade(int number) const {
  const int index = number <= 50 ? 0 : number / 100;
  return shades.at(static_cast<std::size_t>(index > 9 ? 9 : index));
}

ColourFamily ColourFamily::blue() {
  return ColourFamily{{Colour{0xe3f2fd}, Colour{0xbbdefb}, Colour{0x90caf9}, Colour{0x64b5f6},
                       Colour{0x42a5f5}, Colour{0x2196f3}, Colour{0x1e88e5}, Colour{0x1976d2},
                       Colour{0x1565c0}, Colour{0x0d47a1}}};
}

Theme Theme::fromPrimaryFamily(const ColourFamily& family) {
  Theme theme;
  theme.primaryFamily = family;
  theme.primary = family.shade(500);
  theme.onPrimary = contrastingColour(theme.primary);
  theme.primaryPressed = family.shade(700);
  theme.surface = white;
  theme.onSurface = ink;
  theme.outline = Colour{0x79747e};
  theme.text.body = TextStyle{.pixelSize = 14, .weight = FontWeight::regular, .colour = ink};
  theme.text.topBarTitle =
      TextStyle{.pixelSize = 20, .weight = FontWeight::medium, .colour = theme.onPrimary};
  theme.text.mediumHeadline =
      TextStyle{.pixelSize = 28, .weight = FontWeight::regular, .colour = ink};
  return theme;
}

}  // namespace ui
