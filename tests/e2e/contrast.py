"""Contrast as a person sees it, measured with WCAG 2.2's formula from the window's
pixels: the checks that the contrast tests run, at the scale and against the level
(AA, or AAA where the desktop asks for high contrast) of each test class.

Colours are read from screenshots and never taken from the theme: a text's colour
is the one of its fully covered pixels that stands out most from what is behind
it, not an anti-aliased edge. Each measured ratio is printed. The ratios come
from python3-wcag-contrast-ratio.
"""

import collections
import math

import harness
from harness import close_to, contrast_ratio, wait_for

# The least contrast that each kind of thing needs against what is behind it, and
# the text size from which text counts as large (WCAG 2.2: 18 pt, 24 px).
Level = collections.namedtuple("Level", "text large_text graphics")
# WCAG 2.2 AA: text 4.5:1 (1.4.3), or 3:1 from 24 px up; control boundaries, icons and
# the change that the keyboard focus makes 3:1 (1.4.11, 2.4.13).
AA = Level(text=4.5, large_text=3.0, graphics=3.0)
# WCAG 2.2 AAA for text: 7:1, large text 4.5:1 (1.4.6); and 4.5:1 for boundaries, icons
# and the focus's change, where AA asks 3:1.
AAA = Level(text=7.0, large_text=4.5, graphics=4.5)
LARGE_TEXT_PX = 24
# The focus indicator is at least 2 px thick.
FOCUS_THICKNESS = 2

# A pixel that shows the page: the same colour but for rounding.
SAME = 1.05


def most_common(image, box):
    return harness.colours(image, box).most_common(1)[0][0]


def ink(image, box, background, whole_pixels):
    """Of the colours that cover at least `whole_pixels` pixels of the box, the one
    furthest from the background: the text's or icon's own colour, where a stroke
    covers a pixel whole, never a lighter edge that a few pixels happen to share."""
    candidates = [colour for colour, count in harness.colours(image, box).items() if count >= whole_pixels]
    return max(candidates, key=lambda colour: contrast_ratio(colour, background))


def extent(image, box, predicate):
    """The box (x, y, width, height) round the pixels of `box` whose colour passes
    the predicate, in the image's coordinates."""
    left, top, right, bottom = harness.mask(image, box, predicate).getbbox()
    return box[0] + left, box[1] + top, right - left, bottom - top


def measured(what, ratio, minimum):
    print("  %-40s %5.2f:1 (at least %.1f:1)" % (what, ratio, minimum))


class Contrast:
    """The checks, run at the scale and against the level of each subclass.

    DISC: the colours that the design gives the button's disc at rest, under the
    pointer and held down (None where it names none: then only the ratios count)."""

    LEVEL = AA
    DISC = None

    def box(self, node, inset=0):
        x, y, width, height = self.on_screen(node)
        inset = round(inset * self.scale)
        return x + inset, y + inset, width - 2 * inset, height - 2 * inset

    def page_colour(self, image):
        return most_common(image, (0, 0, image.width, image.height))

    def disc_sample(self, image):
        """The middle of the button: the disc and its icon, nothing of the page."""
        x, y, width, height = self.box(self.page.button)
        side = round(12 * self.scale)
        return x + width // 2 - side, y + height // 2 - side, 2 * side, 2 * side

    def minimum_for_text(self, pixel_size):
        return self.LEVEL.large_text if pixel_size >= LARGE_TEXT_PX else self.LEVEL.text

    def check_text(self, image, name, box, pixel_size):
        background = most_common(image, box)
        colour = ink(image, box, background, whole_pixels=3 * self.scale ** 2)
        ratio = contrast_ratio(colour, background)
        minimum = self.minimum_for_text(pixel_size)
        measured("%s %r on %r" % (name, colour, background), ratio, minimum)
        self.assertGreaterEqual(ratio, minimum, "%s: %r on %r" % (name, colour, background))

    def test_every_text_against_what_is_behind_it(self):
        image = self.session.settled_screenshot()
        # The sizes of the theme's text styles; the hint is the field's body text, read
        # inside the field's border.
        for name, node, pixel_size, inset in (("title on the bar", self.page.title, 20, 0),
                                              ("line on the page", self.page.line, 14, 0),
                                              ("count on the page", self.page.count, 28, 0),
                                              ("hint in the field", self.page.field, 14, 3)):
            with self.subTest(text=name):
                self.check_text(image, name, self.box(node, inset), pixel_size)

    def test_selected_text_on_the_selection(self):
        self.session.focus_window()
        self.click(self.page.field)
        self.session.type("Selected words")
        self.page.wait_field("Selected words")
        image = self.session.settled_screenshot()
        page = self.page_colour(image)
        # The typed letters' box, which the selection then fills. The caret blinks
        # just after the last letter, as the inverse of what it covers: the box
        # leaves it out.
        field = self.box(self.page.field, inset=3)
        x, y, width, height = extent(image, field, lambda colour: contrast_ratio(colour, page) >= 1.5)
        letters = x, y, width - round(3 * self.scale), height
        self.session.key("ctrl+a")
        wait_for(lambda: most_common(self.session.screenshot(), letters) != page, "the selection to show")
        image = self.session.settled_screenshot()
        self.check_text(image, "selected text", letters, 14)

    def across_edge(self, image, box, side, outside=3, inside=4):
        """The pixels on a line through the middle of one side of `box`, from
        `outside` pixels out to `inside` pixels in (logical pixels), outside first."""
        x, y, width, height = box
        outside, inside = round(outside * self.scale), round(inside * self.scale)
        steps = range(-outside, inside)
        if side == "top":
            return [image.getpixel((x + width // 2, y + step)) for step in steps]
        if side == "bottom":
            return [image.getpixel((x + width // 2, y + height - 1 - step)) for step in steps]
        if side == "left":
            return [image.getpixel((x + step, y + height // 2)) for step in steps]
        return [image.getpixel((x + width - 1 - step, y + height // 2)) for step in steps]

    def test_the_fields_outline_against_the_page(self):
        image = self.session.settled_screenshot()
        page = self.page_colour(image)
        box = self.box(self.page.field)
        for side in ("top", "bottom", "left", "right"):
            with self.subTest(side=side):
                ratio = max(contrast_ratio(colour, page) for colour in self.across_edge(image, box, side))
                measured("field outline, %s, on the page" % side, ratio, self.LEVEL.graphics)
                self.assertGreaterEqual(ratio, self.LEVEL.graphics)

    def test_the_buttons_disc_and_icon_at_rest_under_the_pointer_and_held_down(self):
        page = self.page_colour(self.session.settled_screenshot())
        x, y, width, height = self.on_screen(self.page.button)
        wx, wy = self.session.window_geometry()[:2]
        centre = (wx + x + width // 2, wy + y + height // 2)

        def disc_of(image):
            return most_common(image, self.disc_sample(image))

        def after_change(image, what):
            # The state's first frame, then the state as it stays.
            wait_for(lambda: disc_of(self.session.screenshot()) != disc_of(image), what)
            return self.session.settled_screenshot()

        rest = self.session.settled_screenshot()
        self.hover(self.page.button)
        hover = after_change(rest, "the disc to change under the pointer")
        self.session.mouse_down(*centre)
        try:
            pressed = after_change(hover, "the disc to change while held down")
        finally:
            self.session.mouse_up()
        self.page.wait_count(1)
        # Each state draws its own colour of the theme as it is: a disc lightened or
        # darkened on the way falls short of what the theme worked out. (The blue
        # discs stand out from the page by themselves; a light family's would by the
        # theme's boundary ring.)
        for state, image, expected in zip(("at rest", "under the pointer", "held down"), (rest, hover, pressed),
                                          self.DISC or (None, None, None)):
            with self.subTest(state=state):
                disc = disc_of(image)
                icon = ink(image, self.disc_sample(image), disc, whole_pixels=6 * self.scale ** 2)
                pairs = (("disc %s %r on the page" % (state, disc), contrast_ratio(disc, page)),
                         ("icon %r on the disc %s" % (icon, state), contrast_ratio(icon, disc)))
                for what, ratio in pairs:
                    measured(what, ratio, self.LEVEL.graphics)
                for what, ratio in pairs:
                    self.assertGreaterEqual(ratio, self.LEVEL.graphics, what)
                if expected is not None:
                    self.assertTrue(close_to(disc, expected, tolerance=2),
                                    "the disc %s is %r, not the design's %r" % (state, disc, expected))

    # ---------------------------------------------------------------- focus ----

    def focused(self, node):
        return self.bus.pyatspi.STATE_FOCUSED in self.bus.states(node)

    def tab_to(self, node, what):
        self.session.key("Tab")
        wait_for(lambda: self.focused(node), what + " to take the focus", pump=self.bus.pump)
        return self.session.settled_screenshot()

    def test_the_fields_focus_indicator(self):
        self.session.focus_window()
        before = self.session.settled_screenshot()
        after = self.tab_to(self.page.field, "the field")
        page = self.page_colour(before)
        box = self.box(self.page.field)
        for side in ("top", "bottom", "left", "right"):
            with self.subTest(side=side):
                pairs = list(zip(self.across_edge(before, box, side), self.across_edge(after, box, side)))
                changes = [contrast_ratio(old, new) for old, new in pairs]
                # The indicator: the pixels that the focus changed, where the border is.
                band = [i for i, change in enumerate(changes) if change >= SAME]
                self.assertTrue(band, "the focus does not show on the field's %s side" % side)
                thickness = band[-1] - band[0] + 1
                print("  field focus, %s: %d px; changes %s" % (
                    side, thickness, ", ".join("%.2f" % changes[i] for i in band)))
                self.assertEqual(len(band), thickness, "the indicator has holes: %r" % changes)
                self.assertGreaterEqual(thickness, FOCUS_THICKNESS * self.scale)
                # WCAG 2.2's focus appearance: a perimeter at least 2 px thick of
                # which every pixel changes by the level's ratio for graphics (pixels
                # past that may change less, as the outline's own pixel does), in a
                # colour of that ratio on the page.
                strong = [i for i in band if changes[i] >= self.LEVEL.graphics]
                self.assertGreaterEqual(len(strong), FOCUS_THICKNESS * self.scale,
                                        "fewer than %d px change by %.1f:1: %s" % (
                                            FOCUS_THICKNESS * self.scale, self.LEVEL.graphics,
                                            ", ".join("%.2f" % change for change in changes)))
                self.assertEqual(strong, list(range(strong[0], strong[0] + len(strong))),
                                 "the pixels that change by %.1f:1 are not one band: %r"
                                 % (self.LEVEL.graphics, changes))
                for i in band:
                    new = pairs[i][1]
                    self.assertGreaterEqual(contrast_ratio(new, page), self.LEVEL.graphics,
                                            "the indicator's %r on the page %r" % (new, page))

    def test_the_buttons_focus_ring(self):
        self.session.focus_window()
        before = self.tab_to(self.page.field, "the field")
        after = self.tab_to(self.page.button, "the button")
        page = self.page_colour(before)
        x, y, width, height = self.box(self.page.button)
        # The disc's middle and radius, from the pixels of its own colour.
        disc = most_common(before, self.disc_sample(before))
        left, top, across, down = extent(before, (x, y, width, height), lambda colour: colour == disc)
        # In the pixels' own coordinates: pixel (x, y) covers x..x+1 and y..y+1.
        cx, cy = left + across / 2, top + down / 2
        radius = across / 2
        # From inside the disc outward, every 22.5 degrees, to 8 px past the
        # button's box, where a ring cut off by the box would have gone on.
        for step in range(16):
            angle = step * math.pi / 8
            with self.subTest(angle=step * 22.5):
                line = []
                for half_steps in range(round(radius), round(width + 16 * self.scale)):
                    r = half_steps / 2
                    px, py = math.floor(cx + r * math.cos(angle)), math.floor(cy - r * math.sin(angle))
                    if 0 <= px < before.width and 0 <= py < before.height and (not line or line[-1][:2] != (px, py)):
                        line.append((px, py, before.getpixel((px, py)), after.getpixel((px, py))))
                ring = [i for i, (_, _, old, new) in enumerate(line) if contrast_ratio(old, new) >= self.LEVEL.graphics]
                gap = [i for i in range(ring[0] if ring else 0)
                       if contrast_ratio(line[i][2], page) < SAME and contrast_ratio(line[i][3], page) < SAME]
                print("  button focus ring at %5.1f degrees: %d px changed by %s; %d px of page inside it" % (
                    step * 22.5, len(ring),
                    ", ".join("%.2f" % contrast_ratio(line[i][2], line[i][3]) for i in ring) or "-", len(gap)))
                self.assertTrue(ring, "no ring at %.1f degrees" % (step * 22.5))
                if step % 4 == 0:
                    # Straight up, left, down and right the ring's width is whole pixels.
                    self.assertEqual(ring, list(range(ring[0], ring[-1] + 1)), "the ring has holes")
                    self.assertGreaterEqual(len(ring), FOCUS_THICKNESS * self.scale)
                # The ring covers only what showed the page (no shadow), with some of
                # the page left between it and the disc.
                for i in ring:
                    self.assertLess(contrast_ratio(line[i][2], page), SAME,
                                    "the ring covers %r at %r, not the page" % (line[i][2], line[i][:2]))
                self.assertTrue(gap, "no page between the disc and the ring: %r" % [p[2:] for p in line[:ring[0]]])
