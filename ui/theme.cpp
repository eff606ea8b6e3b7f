#include "ui/theme.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ui {

namespace {

// The sRGB channel as linear light, for each of the 256 values: worked out once,
// since every theme that is built measures seven contrasts, three channels each side.
double linearChannel(int channel) {
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
      const double c = static_cast<double>(value) / 255.0;
      table.at(value) = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return linear.at(static_cast<std::size_t>(channel));
}

constexpr Colour white{0xffffff};
constexpr Colour black{0x000000};
// Near-black rather than black for text: softer on white, still 17:1.
constexpr Colour ink{0x1c1b1f};
// The hint is lighter than typed text, so that it reads as a hint, and still 5.3:1 on
// white, with room for the lighter edges of anti-aliased letters.
constexpr Colour hintGrey{0x6b6b6b};
// 4.5:1 on white, where a field's boundary needs 3:1.
constexpr Colour outlineGrey{0x79747e};

constexpr double minimumForText = 4.5;
constexpr double minimumForLargeText = 3.0;
// Control boundaries, icons and focus indicators.
constexpr double minimumForGraphics = 3.0;

// WCAG's large text: 18 pt (24 px), or 14 pt (18.66 px) bold.
double minimumContrastFor(const TextStyle& style) {
  const bool large =
      style.pixelSize >= 24 || (style.weight >= FontWeight::bold && style.pixelSize * 3 >= 56);
  return large ? minimumForLargeText : minimumForText;
}

constexpr int shade500 = 5;
constexpr int shade700 = 7;
constexpr int shade900 = 9;

Colour shadeAt(const ColourFamily& family, int index) {
  return family.shades.at(static_cast<std::size_t>(index));
}

struct PrimaryChoice {
  int index = shade500;
  Colour on = white;
};

// The bar and the button take the first of the family's mid-tones, 500 to 700, on which
// white reaches the title's ratio, so that a blue family reads as a blue bar with a white
// title. A family too light for that keeps its 500 with near-black, or with black where
// near-black falls short: one of white and black always reaches 4.5:1.
PrimaryChoice choosePrimary(const ColourFamily& family, double needed) {
  for (int index = shade500; index <= shade700; ++index) {
    if (contrastRatio(shadeAt(family, index), white) >= needed) {
      return {.index = index, .on = white};
    }
  }
  const Colour own = shadeAt(family, shade500);
  return {.index = shade500, .on = contrastRatio(own, ink) >= needed ? ink : black};
}

}  // namespace

double contrastRatio(Colour a, Colour b) {
  double la = a.luminance();
  double lb = b.luminance();
  if (la < lb) {
    std::swap(la, lb);
  }
  return (la + 0.05) / (lb + 0.05);
}

double Colour::luminance() const {
  return (0.2126 * linearChannel(red())) + (0.7152 * linearChannel(green())) +
         (0.0722 * linearChannel(blue()));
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

ColourFamily ColourFamily::yellow() {
  return ColourFamily{{Colour{0xfffde7}, Colour{0xfff9c4}, Colour{0xfff59d}, Colour{0xfff176},
                       Colour{0xffee58}, Colour{0xffeb3b}, Colour{0xfdd835}, Colour{0xfbc02d},
                       Colour{0xf9a825}, Colour{0xf57f17}}};
}

ColourFamily ColourFamily::teal() {
  return ColourFamily{{Colour{0xe0f2f1}, Colour{0xb2dfdb}, Colour{0x80cbc4}, Colour{0x4db6ac},
                       Colour{0x26a69a}, Colour{0x009688}, Colour{0x00897b}, Colour{0x00796b},
                       Colour{0x00695c}, Colour{0x004d40}}};
}

Theme Theme::fromPrimaryFamily(const ColourFamily& family) {
  Theme theme;
  theme.primaryFamily = family;
  theme.surface = white;
  theme.onSurface = ink;
  theme.text.body = TextStyle{.pixelSize = 14, .weight = FontWeight::regular, .colour = ink};
  theme.text.mediumHeadline =
      TextStyle{.pixelSize = 28, .weight = FontWeight::regular, .colour = ink};
  theme.text.topBarTitle = TextStyle{.pixelSize = 20, .weight = FontWeight::medium, .colour = {}};

  const PrimaryChoice choice = choosePrimary(family, minimumContrastFor(theme.text.topBarTitle));
  theme.primary = shadeAt(family, choice.index);
  theme.onPrimary = choice.on;
  theme.text.topBarTitle.colour = theme.onPrimary;

  // Hover and pressed are one and two shades darker, the way a press reads. A white icon
  // only gains on darker shades; a dark one sits on the 500, which means the 600 and 700
  // were too light for white and so keep a dark icon at 3.7:1 or more.
  theme.primaryHover = shadeAt(family, choice.index + 1);
  theme.primaryPressed = shadeAt(family, choice.index + 2);

  // The page's text colour holds 4.5:1 on the surface, more than a boundary needs.
  for (const Colour disc : {theme.primary, theme.primaryHover, theme.primaryPressed}) {
    if (contrastRatio(disc, theme.surface) < minimumForGraphics) {
      theme.actionButtonBoundary = theme.onSurface;
    }
  }

  theme.hint = hintGrey;
  theme.outline = outlineGrey;
  // The family's darkest shade keeps the indicator in the family's hue; a light family's
  // darkest is still too light, and takes the page's text colour.
  const Colour darkest = shadeAt(family, shade900);
  theme.focusIndicator =
      contrastRatio(darkest, theme.surface) >= minimumForGraphics ? darkest : theme.onSurface;
  theme.selection = theme.primary;
  theme.onSelection = theme.onPrimary;
  return theme;
}

}  // namespace ui
