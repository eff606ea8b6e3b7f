"""Typing through an input method on X11: IBus as GNOME runs it, Fcitx 5 as KDE's
users run it, each with its Qt plugin, at scale 1 and 2.

A person types "áè ño" with m17n's latin-post: the field holds "áè ñ", and the
"o" waits, underlined at the caret, for an accent. A press of the button, by the
mouse or the accessibility bus, rebuilds the page meanwhile; the waiting letter
stays where it is, and the accent still joins it. The candidate window goes where
the program says its caret is: that place is read as the input method gets it
and compared with the caret's pixels.
"""


import harness
import input_method
from harness import wait_for

harness.skip_unless("Xvfb", "xdotool", "xclip", "ibus-daemon", "fcitx5", "dbus-monitor",
                    modules=("pyatspi", "PIL", "Xlib"))


class Typing:
    """The session for one input method; the class's IM makes it."""

    IM = None
    # The Qt release from which the plugin hands the input method physical pixels
    # at a scale above 1; None for one that always has.
    LOGICAL_BEFORE = None
    known_fault = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.im = cls.IM(cls.session)
        except BaseException:
            cls.session.close()
            raise
        cls.ENV = cls.im.program_env()

    @classmethod
    def tearDownClass(cls):
        cls.im.close()
        super().tearDownClass()

    def keys(self, *keys):
        self.session.key(*keys, delay_ms=input_method.PACE_MS)

    def focus_field(self):
        self.session.focus_window()
        self.click(self.page.field)
        wait_for(lambda: self.bus.pyatspi.STATE_FOCUSED in self.bus.states(self.page.field),
                 "the field to take the keyboard", pump=self.bus.pump)
        # The plugin makes its input context once the field has the focus; keys
        # that come before go past the input method, as they would for a person.
        wait_for(self.im.cursor_rectangles, "the program to tell the input method where its caret is")

    def shoot(self):
        return self.session.screenshot()

    def text_box(self):
        """The inside of the field, clear of its border, in the window's pixels."""
        x, y, width, height = self.on_screen(self.page.field)
        inset = round(3 * self.scale)
        return x + inset, y + inset, width - 2 * inset, height - 2 * inset

    def to_window(self, rectangle):
        """A rectangle that the program gave the input method, in the window's pixels."""
        kind, x, y, width, height = rectangle
        if kind == "screen":
            wx, wy = self.session.window_geometry()[:2]
            x, y = x - wx, y - wy
        return x, y, width, height

    def assert_preedit_at_caret(self, what):
        """The waiting letter shows, underlined, just before the caret, and the
        input method was told that caret's place."""
        box = self.text_box()
        (left, top, right, bottom), image = input_method.caret(self.shoot, box)
        underline = input_method.underline_under(image, box, left - 1, round(self.scale))
        if underline is None or underline[2] - underline[0] + 1 < 4 * self.scale:
            path = harness.os.path.join(harness.artifacts_dir(), self.id().split(".")[-1] + "-preedit.png")
            image.save(path)
            raise AssertionError("%s: no underline ends at the caret (x %d) in %s (%s)" % (what, left, box, path))
        # Below the letters: lower than the committed text's lowest ink, which has
        # no descenders.
        committed = (box[0], box[1], underline[0] - 2 * round(self.scale) - box[0], box[3])
        self.assertGreater(underline[1], input_method.lowest_ink(image, committed),
                           "%s: the line at the caret is not below the text" % what)
        # Where the candidate window goes: the caret's place as the program last
        # gave it, on the caret's pixels.
        given = wait_for(self.im.cursor_rectangles, "the program to tell the input method its caret")[-1]
        x, y, width, height = self.to_window(given)
        if self.LOGICAL_BEFORE and self.scale > 1 and input_method.qt_version(self.app.pid) < self.LOGICAL_BEFORE:
            # Qt's plugin of this release hands over the caret's place in the
            # window's logical pixels as if they were the screen's.
            self.known_fault = ("Qt %d.%d's IBus plugin tells IBus the caret's place in logical pixels at scale %g, "
                                "so the candidate window would open at half its place (fixed in Qt %d.%d)"
                                % (input_method.qt_version(self.app.pid) + (self.scale,) + self.LOGICAL_BEFORE))
            x, y, width, height = (round(value * self.scale) for value in (x, y, width, height))
        centre = (left + right) / 2
        slack = max(1, self.scale)
        self.assertTrue(x - slack <= centre <= x + width + slack and abs(x + width / 2 - centre) <= 1 + slack,
                        "%s: the input method was told the caret is at %s, its pixels are at x %d..%d"
                        % (what, (x, y, width, height), left, right))
        self.assertTrue(y - slack <= top and bottom <= y + height + slack and height <= 2 * (bottom - top + 1),
                        "%s: the input method was told the caret is at %s, its pixels are at y %d..%d"
                        % (what, (x, y, width, height), top, bottom))

    def copied(self):
        # Nothing until the copy has been made: xclip fails while no one owns it.
        return self.session.x("xclip", "-selection", "clipboard", "-o", check=False)

    def test_types_accents_and_keeps_the_waiting_letter_across_presses(self):
        self.focus_field()
        self.keys(*input_method.KEYS)
        self.page.wait_field(input_method.COMMITTED)
        self.assert_preedit_at_caret("typed")
        # A click on the button: it takes no focus, so the letter waits on.
        self.click(self.page.button)
        self.page.wait_count(1)
        self.assertEqual(self.page.field_text(), input_method.COMMITTED)
        self.assert_preedit_at_caret("after a click on the button")
        # The button's action on the accessibility bus, as a switch device gives it.
        action = self.page.button.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))
        self.page.wait_count(2)
        self.assertEqual(self.page.field_text(), input_method.COMMITTED)
        self.assert_preedit_at_caret("after the button's action")
        # The accent joins the letter that waited through both rebuilds.
        self.keys(*input_method.FINISH)
        self.page.wait_field(input_method.COMPLETED)
        self.keys("ctrl+a", "ctrl+c")
        wait_for(lambda: self.copied() == input_method.COMPLETED, "the copy to hold %r" % input_method.COMPLETED)
        self.assertEqual(self.page.count_text(), "2")
        if self.known_fault:
            self.skipTest(self.known_fault)



def ibus_on_x11(session):
    return input_method.IBus(session, xim=True)


class IBusOnX11(Typing, harness.ProgramTestCase):
    IM = staticmethod(ibus_on_x11)
    LOGICAL_BEFORE = (6, 8)


class IBusOnX11AtScale2(IBusOnX11):
    SCALE = 2


class Fcitx5OnX11(Typing, harness.ProgramTestCase):
    IM = input_method.Fcitx5


class Fcitx5OnX11AtScale2(Fcitx5OnX11):
    SCALE = 2


if __name__ == "__main__":
    harness.main()
