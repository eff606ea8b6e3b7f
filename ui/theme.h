#pragma once

// The theme: every colour and text style that the controls draw with, and the
// theme as the user's reading settings make it. Its parts have a header each,
// included here: colours and their contrast, colour families, text styles and the
// reading settings.

#include <optional>

#include "ui/colour.h"
#include "ui/colour_family.h"
#include "ui/reading_settings.h"
#include "ui/text_style.h"

namespace ui {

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
