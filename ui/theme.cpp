#include "ui/theme.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "ui/probe.h"

namespace ui {

namespace {

constexpr Colour white{0xffffff};
constexpr Colour black{0x000000};
// Near-black rather than black for text: softer on white, still 17:1.
constexpr Colour ink{0x1c1b1f};
// 4.5:1 on white, where a field's boundary needs 3:1.
constexpr Colour outlineGrey{0x79747e};

// The least contrast that each kind of thing needs against what is behind it.
struct Minimums {
  double text;
  double largeText;
  double graphics;  // control boundaries, icons and focus indicators
};
// WCAG 2.2 AA (1.4.3, 1.4.11).
constexpr Minimums levelAA{.text = 4.5, .largeText = 3.0, .graphics = 3.0};
// WCAG 2.2 AAA for text (1.4.6), and the same 4.5:1 for graphics, where AA asks 3:1.
constexpr Minimums levelAAA{.text = 7.0, .largeText = 4.5, .graphics = 4.5};

// WCAG's large text: 18 pt (24 px), or 14 pt (18.66 px) bold.
double minimumFor(const TextStyle& style, const Minimums& level) {
  const bool large =
      style.pixelSize >= 24 || (style.weight >= FontWeight::bold && style.pixelSize * 3 >= 56);
  return large ? level.largeText : level.text;
}

// The lightest greys for the field's hint on the surface at each level: lighter than
// typed text, so that it reads as a hint, with room for the lighter edges of
// anti-aliased letters (5.3:1 and 8.1:1 on white).
constexpr Colour hintGrey{0x6b6b6b};
constexpr Colour hintGreyHighContrast{0x505050};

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

// The bar and the button take the first of the family's mid-tones, from 500 up to
// `darkest`, on which white reaches the title's ratio, so that a blue family reads as a
// blue bar with a white title. A family too light for that keeps its 500 with
// near-black, or with black where near-black falls short.
PrimaryChoice choosePrimary(const ColourFamily& family, double needed, int darkest) {
  for (int index = shade500; index <= darkest; ++index) {
    if (contrastRatio(shadeAt(family, index), white) >= needed) {
      return {.index = index, .on = white};
    }
  }
  const Colour own = shadeAt(family, shade500);
  return {.index = shade500, .on = contrastRatio(own, ink) >= needed ? ink : black};
}

// The disc under the mouse and held down: the next shades of the family on which the
// icon keeps its contrast, darker first, the way a press reads; a primary at the dark
// end of the family takes the shades just lighter than it instead.
std::array<int, 2> chooseStates(const ColourFamily& family, const PrimaryChoice& primary,
                                double needed) {
  std::array<int, 2> states{primary.index, primary.index};
  std::size_t found = 0;
  const auto consider = [&](int index) {
    if (found < states.size() && contrastRatio(shadeAt(family, index), primary.on) >= needed) {
      states.at(found++) = index;
    }
  };
  for (int index = primary.index + 1; index <= shade900; ++index) {
    consider(index);
  }
  for (int index = primary.index - 1; index >= 0; --index) {
    consider(index);
  }
  return states;
}

// Every colour of `theme` from `family`, for the contrast of `level`, with the top
// bar's title needing `titleNeeds` against the bar.
void deriveColours(Theme& theme, const ColourFamily& family, const Minimums& level,
                   double titleNeeds) {
  const bool high = level.text > levelAA.text;
  theme.surface = white;
  theme.onSurface = ink;
  theme.text.body.colour = ink;
  theme.text.mediumHeadline.colour = ink;

  const PrimaryChoice choice = choosePrimary(family, titleNeeds, high ? shade900 : shade700);
  theme.primary = shadeAt(family, choice.index);
  theme.onPrimary = choice.on;
  theme.text.topBarTitle.colour = theme.onPrimary;
  const std::array<int, 2> states = chooseStates(family, choice, level.graphics);
  theme.primaryHover = shadeAt(family, states[0]);
  theme.primaryPressed = shadeAt(family, states[1]);

  // The page's text colour holds the text's ratio on the surface, more than a
  // boundary needs.
  theme.actionButtonBoundary.reset();
  for (const Colour disc : {theme.primary, theme.primaryHover, theme.primaryPressed}) {
    if (contrastRatio(disc, theme.surface) < level.graphics) {
      theme.actionButtonBoundary = theme.onSurface;
    }
  }

  theme.hint = high ? hintGreyHighContrast : hintGrey;
  // 4.5:1 on white where AA asks 3:1; with high contrast, as dark as the hint.
  theme.outline = high ? hintGreyHighContrast : outlineGrey;
  // The family's darkest shade keeps the indicator in the family's hue; a light
  // family's darkest is still too light, and takes the page's text colour.
  const Colour darkest = shadeAt(family, shade900);
  theme.focusIndicator =
      contrastRatio(darkest, theme.surface) >= level.graphics ? darkest : theme.onSurface;
  theme.selection = theme.primary;
  theme.onSelection = theme.onPrimary;
}

}  // namespace

Theme Theme::fromPrimaryFamily(const ColourFamily& family) {
  Theme theme;
  theme.primaryFamily = family;
  theme.text.body = TextStyle{.pixelSize = 14, .weight = FontWeight::regular};
  theme.text.mediumHeadline = TextStyle{.pixelSize = 28, .weight = FontWeight::regular};
  theme.text.topBarTitle = TextStyle{.pixelSize = 20, .weight = FontWeight::medium};
  deriveColours(theme, family, levelAA, minimumFor(theme.text.topBarTitle, levelAA));
  return theme;
}

Theme Theme::forReading(const ReadingSettings& reading) const {
  ++probe().themesForReading;
  Theme theme = *this;
  if (const std::optional<int> body = reading.textPixels(text.body.pixelSize)) {
    const double factor = static_cast<double>(*body) / text.body.pixelSize;
    theme.text.body.pixelSize = *body;
    theme.text.topBarTitle.pixelSize = detail::wholePixels(text.topBarTitle.pixelSize * factor);
    theme.text.mediumHeadline.pixelSize =
        detail::wholePixels(text.mediumHeadline.pixelSize * factor);
  }
  if (const InterfaceFont* font = reading.fontToReadBy()) {
    for (TextStyle* style :
         {&theme.text.body, &theme.text.topBarTitle, &theme.text.mediumHeadline}) {
      style->family = font->family;
    }
  }
  const Minimums& level = reading.highContrast ? levelAAA : levelAA;
  const double titleNeeds =
      std::max(minimumFor(text.topBarTitle, level), minimumFor(theme.text.topBarTitle, level));
  if (reading.highContrast || titleNeeds > minimumFor(text.topBarTitle, level)) {
    deriveColours(theme, primaryFamily, level, titleNeeds);
  }
  return theme;
}

}  // namespace ui
