"""What the reading-settings tests check, on any session: the page's texts measured
from the pixels, the page kept whole, and the caret, steady or blinking.

A text's size is read from the window's pixels (the box round the pixels that
stand out from what is behind it), never from the theme's own numbers. The
expected sizes are the desktop's: a font of P points is 4/3 P px at the 96 dpi
that desktops lay text out by.
"""

import os
import time

import harness
from harness import luminance, overlap, wait_for

# The page's own body text, in px: where the desktop names no font.
OWN_BODY_PX = 14

# How each text's size is read, and how closely it follows the font's size. A
# line's width follows it closely: letters are hinted to whole pixels only
# upright, and DejaVu Serif sets the page's lines within 1% of the width that
# DejaVu Sans, the page's own face, gives them. A line's height moves with that
# hinting, which puts the tops of the letters, their x-height and the bottoms of
# the descenders each on a whole pixel: the body line is 15 px tall at 15 px and
# only 20 px tall at 22 px. The count is one figure, taller than wide, whose
# height is the face's own (DejaVu Serif's figures stand a little taller than
# DejaVu Sans's).
MEASURE = {"title": ("width", 0.03), "line": ("width", 0.03), "count": ("height", 0.1)}
TEXTS = tuple(MEASURE)


def points_to_px(points):
    return points * 96 / 72


def standing_out(background):
    # As test_look counts a text's pixels: an anti-aliased edge too faint to read
    # is not counted.
    return lambda colour: abs(luminance(colour) - luminance(background)) > 60


def wake_ups(pid):
    """How often each of the program's threads has been switched to so far."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, task)) as status:
            total += sum(int(line.split()[1]) for line in status if "ctxt_switches:" in line)
    return total


class Reading:
    """Checks for a test case whose program runs on a session (harness's
    ProgramTestCase, or one like it)."""

    def drawn(self, image, name):
        """The box (x, y, width, height) round the drawn pixels of one of the page's
        texts, in the window's pixels."""
        node = {"title": self.page.title, "line": self.page.line, "count": self.page.count}[name]
        box = self.on_screen(node)
        background = harness.colours(image, box).most_common(1)[0][0]
        found = harness.mask(image, box, standing_out(background)).getbbox()
        self.assertIsNotNone(found, "nothing of the %s is drawn" % name)
        left, top, right, bottom = found
        return box[0] + left, box[1] + top, right - left, bottom - top

    def measure(self, image):
        """The sizes {text: {"width": px, "height": px}} of the page's texts."""
        return {name: dict(zip(("width", "height"), self.drawn(image, name)[2:])) for name in TEXTS}

    def sizes(self, what):
        """The sizes of the page's texts as drawn now, printed for the record."""
        sizes = self.measure(self.session.settled_screenshot())
        print("  %-64s line %3d px tall (%3d wide), count %3d px, title %3d px" % (
            what, sizes["line"]["height"], sizes["line"]["width"], sizes["count"]["height"],
            sizes["title"]["height"]))
        return sizes

    @staticmethod
    def scaled(sizes, base, ratio, name):
        """Whether the text is `ratio` times as large as in `base`."""
        dimension, tolerance = MEASURE[name]
        return abs(sizes[name][dimension] / base[name][dimension] - ratio) <= ratio * tolerance

    def assert_scaled(self, sizes, base, ratio, what):
        """Each text is `ratio` times as large as in `base`, the count still taller
        than the line above it."""
        for name, (dimension, tolerance) in MEASURE.items():
            with self.subTest(setting=what, text=name):
                now, before = sizes[name][dimension], base[name][dimension]
                self.assertAlmostEqual(now / before, ratio, delta=ratio * tolerance,
                                       msg="%s: the %s is %d px %s, %d px without the setting; expected %.2f "
                                       "times that" % (what, name, now, "wide" if dimension == "width" else "tall",
                                                       before, ratio))
        self.assertGreater(sizes["count"]["height"], sizes["line"]["height"],
                           "%s: the count is no taller than the line" % what)

    def line_shape(self, image):
        """The body line's drawn pixels, as a mask: to tell one face from another."""
        return harness.mask(image, self.drawn(image, "line"), standing_out((255, 255, 255)))

    def assert_whole(self, image, what):
        """The page at its present size: every control inside the window, none over
        another, and the top bar's title inside the bar, with some of the bar round
        it."""
        window = (0, 0, image.width, image.height)
        boxes = {name: self.on_screen(node) for name, node in (
            ("title", self.page.title), ("line", self.page.line), ("count", self.page.count),
            ("field", self.page.field), ("button", self.page.button))}
        for name, box in boxes.items():
            x, y, width, height = box
            self.assertTrue(x >= 0 and y >= 0 and x + width <= window[2] and y + height <= window[3],
                            "%s: the %s %r is cut off by the window %r" % (what, name, box, window))
        names = list(boxes)
        for i, first in enumerate(names):
            for second in names[i + 1:]:
                self.assertFalse(overlap(boxes[first], boxes[second]), "%s: the %s %r overlaps the %s %r" % (
                    what, first, boxes[first], second, boxes[second]))
        # The bar, from the pixels: the rows of the bar's colour down the window's
        # left edge.
        bar = image.getpixel((0, 0))
        bar_height = next(y for y in range(image.height) if image.getpixel((0, y)) != bar)
        x, y, width, height = self.drawn(image, "title")
        self.assertTrue(0 < y and y + height < bar_height and x + width < image.width,
                        "%s: the title, drawn at %r, does not fit the bar, %d px tall" % (
                            what, (x, y, width, height), bar_height))
        title_y, title_height = boxes["title"][1], boxes["title"][3]
        self.assertLessEqual(title_y + title_height, bar_height, "%s: the title's box %r reaches below the bar "
                             "(%d px)" % (what, boxes["title"], bar_height))

    # ---------------------------------------------------------------- caret ----

    def type_into_field(self, text):
        """Clicks into the field and types, as a person does; the caret rests after
        the text."""
        self.session.focus_window()
        self.click(self.page.field)
        wait_for(lambda: self.bus.pyatspi.STATE_FOCUSED in self.bus.states(self.page.field),
                 "the field to take the focus", pump=self.bus.pump)
        # Where a compositor draws the pointer into the picture, off the field.
        self.session.park_pointer()
        self.session.type(text)
        self.page.wait_field(text)

    def field_looks(self, seconds, every=0.1):
        """The field's pixels every `every` seconds for `seconds`: (time, bytes)."""
        box = self.on_screen(self.page.field)
        looks = []
        start = time.monotonic()
        while True:
            now = time.monotonic() - start
            looks.append((now, harness.crop(self.session.screenshot(), box).tobytes()))
            if now >= seconds:
                return looks
            time.sleep(every)

    def assert_caret(self, steady, what):
        """With `steady`, the focused field looks the same in every look over more
        than 0.7 s, and its caret shows (moving it changes the field); else the field
        changes within a second, as the caret blinks."""
        self.type_into_field("ab")
        self.session.settled_screenshot()
        # Left alone for a second (a screenshot itself wakes it): a blinking caret
        # wakes the program at every blink, a steady one never.
        woken = wake_ups(self.app.pid)
        time.sleep(1.0)
        woken = wake_ups(self.app.pid) - woken
        looks = self.field_looks(1.2)
        changes = [when for (when, look), (_, previous) in zip(looks[1:], looks) if look != previous]
        print("  %-58s the field changed %s; the program woke %d times in 1 s" % (
            what, "at " + ", ".join("%.1f s" % when for when in changes) if changes else "never", woken))
        if not steady:
            self.assertTrue(changes, "%s: the caret does not blink (the field stays the same for %.1f s)" % (
                what, looks[-1][0]))
            self.assertGreater(woken, 0, "%s: the program never woke while its caret blinked" % what)
            return
        self.assertEqual(changes, [], "%s: the field changes at %s s with the caret's blink off" % (
            what, ", ".join("%.1f" % when for when in changes)))
        # Nothing runs for a steady caret: the program sleeps as it does at rest.
        self.assertEqual(woken, 0, "%s: the program woke %d times in 1 s with the caret steady" % (what, woken))
        # The steady caret is drawn: moving it to the start changes the field, which
        # then stays as it is.
        self.session.key("Home")
        box = self.on_screen(self.page.field)
        wait_for(lambda: harness.crop(self.session.screenshot(), box).tobytes() != looks[-1][1],
                 "the caret to show at the field's start")
        looks = self.field_looks(0.8)
        self.assertTrue(all(look == looks[0][1] for _, look in looks),
                        "%s: the field changes after the caret moved, with the caret's blink off" % what)
