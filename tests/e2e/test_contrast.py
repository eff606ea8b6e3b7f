"""Contrast as a person sees it: every pair of colours that the page draws, measured
with WCAG 2.2's formula from the window's pixels, at rest, under the pointer and
held down, and the keyboard focus of the field and of the button.

Colours are read from screenshots and never taken from the theme: a text's colour
is the one of its fully covered pixels that stands out most from what is behind
it, not an anti-aliased edge. Each measured ratio is printed. The ratios come
from python3-wcag-contrast-ratio (the measuring is in contrast.py); the colours
that the theme should draw are written down in the harness.
"""

import contrast
import harness
from harness import PRIMARY, PRIMARY_HOVER, PRIMARY_PRESSED

harness.skip_unless("Xvfb", "xdotool", modules=("pyatspi", "PIL", "Xlib", "wcag_contrast_ratio"))


class Contrast(contrast.Contrast):
    """The page as designed, with no desktop settings: WCAG 2.2 AA, the design's blue
    disc in each of its states."""

    LEVEL = contrast.AA
    DISC = (PRIMARY, PRIMARY_HOVER, PRIMARY_PRESSED)


class AtScale1(Contrast, harness.ProgramTestCase):
    SCALE = 1


class AtScale2(Contrast, harness.ProgramTestCase):
    SCALE = 2


if __name__ == "__main__":
    harness.main()
