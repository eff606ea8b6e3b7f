"""The look of the window, pinned: golden screenshots at scale 1 and 2, and a page
that stays whole from its smallest window up to 3840x2160, at scale 1 and 2 and on
a desktop that asks for 1.5 through the X resource Xft.dpi.

Set CORVALE_UPDATE_GOLDENS=1 (scripts/screenshots does) to write the goldens and
the README's screenshot instead of comparing with them.
"""

import math
import os
import re
import shutil

import harness
from harness import luminance, overlap, wait_for

harness.skip_unless("Xvfb", "xdotool", "xprop", modules=("pyatspi", "PIL", "Xlib"))

GOLDEN_DIR = os.environ.get("CORVALE_GOLDEN_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "golden")
UPDATE = os.environ.get("CORVALE_UPDATE_GOLDENS") == "1"

# A pixel differs when its colour is further than this from the golden's (the
# distance in RGB, as a share of the largest, from black to white): more than
# rounding in a blend, less than one shade of the theme's blue from the next (the
# bar's 700 is 5.7% from the 800, 6% from the 600).
FUZZ_PERCENT = 3
# Differing pixels allowed per logical pixel of area: a few stray edge pixels, far
# fewer than a blurred icon's edges or the smallest moved control.
BUDGET_PER_SCALE_SQUARED = 16


def differing_pixels(golden, actual):
    """How many pixels of `actual` differ from `golden`, and an image that marks them."""
    from PIL import ImageChops
    # The squared distance, summed channel by channel; each sum stops at 255,
    # which is past the limit anyway.
    limit = (FUZZ_PERCENT / 100 * 255) ** 2 * 3
    squares = [channel.point([min(step * step, 255) for step in range(256)])
               for channel in ImageChops.difference(golden, actual).split()]
    distance = ImageChops.add(ImageChops.add(squares[0], squares[1]), squares[2])
    marked = distance.point(lambda value: 255 if value > limit else 0)
    return marked.histogram()[255], marked


class Golden:
    """The pinned look, at the scale of each subclass."""

    def test_matches_the_golden(self):
        name = "window-scale%d.png" % self.SCALE
        golden = os.path.join(GOLDEN_DIR, name)
        image = self.session.settled_screenshot()
        if UPDATE:
            image.save(golden)
            if self.SCALE == 1:
                shutil.copyfile(golden, os.path.join(GOLDEN_DIR, "..", "..", "docs", "screenshot.png"))
            self.skipTest("wrote " + golden)
        self.assertTrue(os.path.exists(golden), "no golden %s: run scripts/screenshots" % golden)
        actual = os.path.join(harness.artifacts_dir(), "actual-" + name)
        diff = os.path.join(harness.artifacts_dir(), "diff-" + name)
        image.save(actual)
        expected = harness.load_image(golden)
        self.assertEqual(image.size, expected.size, "the window's size differs from the golden's")
        budget = BUDGET_PER_SCALE_SQUARED * self.SCALE ** 2
        differing, marked = differing_pixels(expected, image)
        marked.save(diff)
        self.assertLessEqual(differing, budget,
                             "%d pixels differ from %s (budget %d); see %s and %s"
                             % (differing, golden, budget, actual, diff))


class Look:
    """The checks, run at the scale of each subclass."""

    def minimum_size(self):
        hints = self.session.x("xprop", "-id", self.session.wid, "WM_NORMAL_HINTS")
        found = re.search(r"minimum size: (\d+) by (\d+)", hints)
        self.assertIsNotNone(found, "the window names no minimum size:\n" + hints)
        return int(found.group(1)), int(found.group(2))

    def boxes(self):
        page = self.page
        return {name: self.bus.extents(node) for name, node in (
            ("window", self.window), ("title", page.title), ("line", page.line),
            ("count", page.count), ("field", page.field), ("button", page.button))}

    def ink(self, image):
        """How much of each text shows: its pixels that are not background."""
        def drawn(node, background_luminance, inset=0):
            x, y, width, height = self.on_screen(node)
            return harness.count(image, (x + inset, y + inset, width - 2 * inset, height - 2 * inset),
                                 lambda colour: abs(luminance(colour) - background_luminance) > 60)
        bar = luminance(image.getpixel((1, 1)))
        return {"title": drawn(self.page.title, bar), "line": drawn(self.page.line, 255),
                "count": drawn(self.page.count, 255),
                # The hint, inside the field's border (3 px at most).
                "hint": drawn(self.page.field, 255, inset=math.ceil(3 * self.scale))}

    def resize(self, width, height):
        self.session.resize(width, height)
        wanted = (round(width / self.scale), round(height / self.scale))
        wait_for(lambda: tuple(self.bus.extents(self.window)[2:]) == wanted,
                 "the window to take %dx%d" % (width, height))
        last = [None]

        def settled():
            boxes = self.boxes()
            same = boxes == last[0]
            last[0] = boxes
            return boxes if same else None

        return wait_for(settled, "the page to settle at %dx%d" % (width, height))

    def test_whole_from_the_smallest_window_to_3840x2160(self):
        natural = self.boxes()
        natural_ink = self.ink(self.session.settled_screenshot())
        self.assertGreater(min(natural_ink.values()), 20, natural_ink)
        smallest = self.minimum_size()
        largest = harness.XSession.SCREEN
        for width, height in (smallest, (smallest[0], largest[1]), (largest[0], smallest[1]), largest):
            with self.subTest(size="%dx%d" % (width, height)):
                boxes = self.resize(width, height)
                wx, wy, ww, wh = boxes["window"]
                for name in ("title", "line", "count", "field", "button"):
                    x, y, w, h = boxes[name]
                    self.assertTrue(wx <= x and wy <= y and x + w <= wx + ww and y + h <= wy + wh,
                                    "%s %r is cut off by the window %r" % (name, boxes[name], boxes["window"]))
                for name in ("title", "line", "count"):
                    self.assertGreaterEqual(boxes[name][2:], natural[name][2:], name + " is squeezed")
                self.assertEqual(boxes["field"][3], natural["field"][3], "the field's height changed")
                names = ["title", "line", "count", "field", "button"]
                for i, first in enumerate(names):
                    for second in names[i + 1:]:
                        self.assertFalse(overlap(boxes[first], boxes[second]),
                                         "%s %r overlaps %s %r" % (first, boxes[first], second, boxes[second]))
                # Every text shows whole: as much of it is drawn as at the natural size.
                ink = self.ink(self.session.screenshot())
                for name, amount in natural_ink.items():
                    self.assertAlmostEqual(ink[name], amount, delta=amount * 0.05,
                                           msg="%s is not drawn whole" % name)


def drawn_sizes(image):
    """The page's sizes as the pixels show them, with no help from the program: the
    window, the bar, the title's letters, and from top to bottom the bands of the
    page that are not background (the line, the count, the field and the button)."""
    bar = image.getpixel((0, 0))
    bar_height = next(y for y in range(image.height) if image.getpixel((0, y)) != bar)
    title = harness.mask(image, (0, 0, image.width, bar_height), lambda colour: colour != bar)
    sizes = {"window": image.size, "bar": (image.width, bar_height), "title": extent(title)}
    page = image.getpixel((0, bar_height))
    drawn = harness.mask(image, (0, bar_height, image.width, image.height - bar_height),
                         lambda colour: colour != page)
    rows = harness.projection(drawn)[1]
    bands = [[rows[0]]]
    for y in rows[1:]:
        if y == bands[-1][-1] + 1:
            bands[-1].append(y)
        else:
            bands.append([y])
    names = ("line", "count", "field", "button")
    if len(bands) != len(names):
        raise AssertionError("expected %d bands of the page, found rows %r" % (
            len(names), [(bar_height + band[0], bar_height + band[-1]) for band in bands]))
    for name, band in zip(names, bands):
        sizes[name] = extent(drawn.crop((0, band[0], drawn.width, band[-1] + 1)))
    return sizes


def extent(shape):
    """The width and height of what a mask holds."""
    left, top, right, bottom = shape.getbbox()
    return right - left, bottom - top


class AtScale1(Golden, Look, harness.ProgramTestCase):
    SCALE = 1


class AtScale2(Golden, Look, harness.ProgramTestCase):
    SCALE = 2


class AtXftDpi144(Look, harness.ProgramTestCase):
    """A desktop that asks for 1.5 the way X11 desktops without a settings daemon
    do: with the X resource Xft.dpi, which Qt's X11 plugin takes for the screen's
    logical dpi (144 / 96 = 1.5), whether or not the program reads desktop settings."""

    RESOURCES = "Xft.dpi: 144"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.session.set_x_resources(cls.RESOURCES)

    def test_drawn_at_one_and_a_half_times_the_size(self):
        large = drawn_sizes(self.session.settled_screenshot())
        self.session.stop_app()
        self.session.set_x_resources(None)
        self.addCleanup(self.session.set_x_resources, self.RESOURCES)
        self.session.start_app()
        small = drawn_sizes(self.session.settled_screenshot())
        for name in small:
            with self.subTest(part=name):
                for dimension, size, scaled in zip(("width", "height"), small[name], large[name]):
                    # Letters are hinted to whole pixels at each size, so a text may
                    # land a pixel or two off the exact 1.5.
                    self.assertAlmostEqual(scaled, 1.5 * size, delta=2,
                                           msg="%s's %s: %d at Xft.dpi 144, %d at 96"
                                           % (name, dimension, scaled, size))


if __name__ == "__main__":
    harness.main()
