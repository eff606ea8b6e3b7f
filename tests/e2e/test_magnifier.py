"""The entry field as a screen magnifier follows it: after each move of the caret
GNOME's Zoom asks the accessibility bus for the box of the character at the caret
(Text.getCharacterExtents) and shows that part of the screen. Each box must lie on
the character as drawn, in the screen's and in the window's coordinates, at scale 1
and 2, on X11 and on Wayland (GNOME's compositor, where a window knows only its own
coordinates); every move of the caret is announced, and so is the field's focus.

The boxes are held against the window's pixels: the first and last columns of dark
pixels of each letter inside the field.
"""

import harness
from harness import MutterSession, wait_for

harness.skip_unless("Xvfb", "xdotool", *MutterSession.TOOLS, modules=("pyatspi", "PIL", "Xlib"))

# Letters whose ink fills their width (DejaVu Sans gives them side bearings under
# half a pixel), each apart from the next, so that each is a run of ink of its own.
# Six of the groups are wider than the field: the text scrolls.
LETTERS = "T A V W X Y "
TEXT = LETTERS * 6


class Followed(object):
    """The caret's moves and the focus changes that the program announces."""

    def __init__(self, bus):
        self.bus = bus
        self.events = []
        for kind in ("object:text-caret-moved", "object:state-changed:focused"):
            bus.pyatspi.Registry.registerEventListener(self._record, kind)

    def _record(self, event):
        self.events.append((event.type, event.source.path, event.detail1))

    def since(self, start, kind, path):
        return [detail for event_kind, source, detail in self.events[start:]
                if event_kind == kind and source == path]


class Magnified(object):
    """The checks, for a session whose window's pixels a screenshot reads."""

    SCALE = None

    def field_pixels(self):
        """The field's box in the screenshot, (x, y, width, height)."""
        raise NotImplementedError

    def box_in_pixels(self, offset):
        """The character's box in the screenshot, from the bus, in each coordinate
        type that the session serves: {name: (first column, last column, top, bottom)}."""
        raise NotImplementedError

    def start_followed(self):
        self.followed = Followed(self.bus)

    def ink(self):
        """Each run of columns inside the field that holds dark pixels:
        [(first column, last column, top row, bottom row)] in the screenshot."""
        image = self.screenshot()
        x, y, width, height = self.field_pixels()
        border = round(4 * self.scale)
        box = (x + border, y + border, width - 2 * border, height - 2 * border)
        shape = harness.mask(image, box, lambda colour: harness.luminance(colour) < 110)
        columns, _ = harness.projection(shape)
        runs = []
        for column in columns:
            if runs and runs[-1][1] == column - 1:
                runs[-1][1] = column
            else:
                runs.append([column, column])
        found = []
        for first, last in runs:
            rows = harness.projection(shape.crop((first, 0, last + 1, shape.height)))[1]
            found.append((box[0] + first, box[0] + last, box[1] + rows[0], box[1] + rows[-1]))
        return found

    def wait_caret(self, start, expected=None):
        """The caret's offset once the program has announced a move of it (to
        `expected`, when given), as the bus reports it."""
        path = self.page.field.path

        def moved():
            offsets = self.followed.since(start, "object:text-caret-moved", path)
            if expected is None:
                return offsets
            return expected in offsets
        wait_for(moved, "the caret's move%s on the bus" % ("" if expected is None else " to %d" % expected),
                 pump=self.bus.pump)
        text = self.bus.fresh(self.page.field).queryText()
        if expected is not None:
            self.assertEqual(text.caretOffset, expected)
        return text.caretOffset

    def assert_boxes_on_ink(self, caret, what):
        """Every letter in view, but the two beside the caret (whose line would join
        their ink), is boxed within a pixel of its ink; the one at the caret too when
        it is not beside the caret's line."""
        text = self.page.field_text()
        ink = self.ink()
        x, _, width, _ = self.field_pixels()
        tolerance = self.scale
        checked = 0
        for offset, letter in enumerate(text):
            if letter == " " or offset in (caret - 1, caret):
                continue
            for coordinates, (first, last, top, bottom) in self.box_in_pixels(offset).items():
                margin = 12 * self.scale
                if first < x + margin or last >= x + width - margin:
                    continue  # out of view, or partly behind the field's margin
                where = "%s: %r at %d, box %d..%d (%s)" % (what, letter, offset, first, last, coordinates)
                drawn = [run for run in ink if run[1] >= first - 2 and run[0] <= last + 2]
                self.assertTrue(drawn, where + ": no ink there; ink at %s" % [run[:2] for run in ink])
                self.assertLessEqual(abs(drawn[0][0] - first), tolerance, where + ", ink %d..%d" % drawn[0][:2])
                self.assertLessEqual(abs(drawn[0][1] - last), tolerance, where + ", ink %d..%d" % drawn[0][:2])
                self.assertLessEqual(top, drawn[0][2] + tolerance, where + ": the box is below the letter's top")
                self.assertGreaterEqual(bottom, drawn[0][3] - tolerance, where + ": the box ends above the letter")
                checked += 1
        self.assertGreaterEqual(checked, 4, what + ": too few letters in view")

    def key(self, *keys):
        self.session.key(*keys)

    def test_the_caret_is_followed_through_every_move(self):
        field = self.page.field.path
        start = len(self.followed.events)
        self.click_field()
        wait_for(lambda: 1 in self.followed.since(start, "object:state-changed:focused", field),
                 "the field's focus on the bus", pump=self.bus.pump)

        start = len(self.followed.events)
        self.session.type(TEXT)
        self.page.wait_field(TEXT)
        caret = self.wait_caret(start, len(TEXT))
        self.assertGreaterEqual(len(self.followed.since(start, "object:text-caret-moved", field)), len(TEXT) // 2,
                                "a move of the caret for (nearly) every key typed")
        self.assert_boxes_on_ink(caret, "typed, scrolled to the end")

        moves = [("Home", 0), ("Right Right Right", 3), ("End", len(TEXT)), ("Left Left", len(TEXT) - 2),
                 ("ctrl+Left", len(TEXT) - 4)]
        for keys, expected in moves:
            start = len(self.followed.events)
            self.key(*keys.split())
            self.assert_boxes_on_ink(self.wait_caret(start, expected), keys)

        # A click puts the caret between two letters near the field's middle.
        start = len(self.followed.events)
        self.click_field()
        self.assert_boxes_on_ink(self.wait_caret(start), "a click")

        # A paste of the field's own text at its end.
        start = len(self.followed.events)
        self.key("ctrl+a", "ctrl+c", "End", "ctrl+v")
        self.page.wait_field(TEXT * 2)
        self.assert_boxes_on_ink(self.wait_caret(start, 2 * len(TEXT)), "a paste")


class OnX11(Magnified, harness.ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.start_followed()
        self.session.focus_window()

    def screenshot(self):
        return self.session.settled_screenshot()

    def field_pixels(self):
        return self.on_screen(self.page.field)

    def click_field(self):
        self.click(self.page.field)

    def box_in_pixels(self, offset):
        p = self.bus.pyatspi
        text = self.bus.fresh(self.page.field).queryText()
        s = self.scale
        boxes = {}
        # The screen's coordinates, from the window's place on the screen; the
        # window's, from its own corner.
        wx, wy = self.bus.extents(self.window)[:2]
        for name, kind, origin in (("screen", p.DESKTOP_COORDS, (wx, wy)), ("window", p.WINDOW_COORDS, (0, 0))):
            x, y, width, height = text.getCharacterExtents(offset, kind)
            first = round((x - origin[0]) * s)
            top = round((y - origin[1]) * s)
            boxes[name] = (first, round((x - origin[0] + width) * s) - 1, top, round((y - origin[1] + height) * s) - 1)
        return boxes


class OnX11AtTwice(OnX11):
    SCALE = 2


class OnMutter(Magnified, harness.unittest.TestCase):
    """GNOME's Wayland session: the program's window inside mutter's output, whose
    pixels its screen cast gives. The bus gives a Wayland window's
    boxes in its own coordinates; the page's top bar, found in the pixels, says
    where the window's page lies in the output."""

    scale = 1

    @classmethod
    def setUpClass(cls):
        cls.session = MutterSession()
        cls.bus = harness.Bus()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        self.addCleanup(self.session.stop_app)
        app = self.session.start_app()
        self.page = harness.Page(self.bus, self.bus.application(app.pid))
        self.start_followed()
        self.bar = self.top_bar()

    def top_bar(self):
        """Where the page's top bar starts in the output, once it stays put."""
        def is_blue(colour):
            return harness.close_to(colour, harness.PRIMARY, 6)
        seen = []

        def settled():
            image = self.session.screenshot()
            whole = (0, 0, image.width, image.height)
            columns, rows = harness.projection(harness.mask(image, whole, is_blue))
            seen.append((columns[0], rows[0]) if columns and len(columns) > 400 else None)
            return seen[-1] if seen[-1] is not None and seen[-2:-1] == seen[-1:] else None
        return wait_for(settled, "the page's top bar in mutter's output, settled")

    def screenshot(self):
        return self.session.settled_screenshot()

    def in_output(self, node_box):
        """A box in the window's coordinates, in the output's pixels."""
        bar = self.page.title.parent
        x, y, width, height = node_box
        ox, oy, _, _ = self.window_box(bar)
        return self.bar[0] + x - ox, self.bar[1] + y - oy, width, height

    def window_box(self, node):
        box = node.queryComponent().getExtents(self.bus.pyatspi.WINDOW_COORDS)
        return box.x, box.y, box.width, box.height

    def field_pixels(self):
        return self.in_output(self.window_box(self.page.field))

    def click_field(self):
        x, y, width, height = self.field_pixels()
        self.session.click(x + width // 2, y + height // 2)

    def box_in_pixels(self, offset):
        text = self.bus.fresh(self.page.field).queryText()
        x, y, width, height = self.in_output(text.getCharacterExtents(offset, self.bus.pyatspi.WINDOW_COORDS))
        return {"window": (x, x + width - 1, y, y + height - 1)}


if __name__ == "__main__":
    harness.main()
