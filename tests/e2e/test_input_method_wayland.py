"""Typing through an input method on Wayland.

- IBus on GNOME's compositor (mutter, headless: harness.MutterSession): GNOME's
  session sets QT_IM_MODULE=ibus there too, and Qt's IBus plugin speaks to the
  daemon over its D-Bus; the keys come from the compositor.
- Fcitx 5 on sway through Fcitx 5's Qt plugin over D-Bus: the keys come from a
  virtual keyboard (wtype), and the program asks the input method about each.
  (test_input_method_text_input.py types on sway through Qt's own text-input.)

As on X11: the field holds "áè ñ", the "o" waits underlined at the caret, presses
of the button keep it, and the caret's place that the input method gets lies on
the caret's pixels, in the window's coordinates.
"""

import json
import os
import re
import subprocess

import harness
import input_method
from harness import MutterSession, wait_for

harness.skip_unless(*MutterSession.TOOLS, "sway", "wtype", "grim", "ibus-daemon", "fcitx5", "dbus-monitor",
                    modules=("pyatspi", "PIL", "Xlib"))


class Typing:
    """One compositor session and one input method for the class (session() and
    input_method()); a freshly started program for the test."""

    SCALE = 1
    known_fault = None

    @classmethod
    def setUpClass(cls):
        cls.session = cls.make_session()
        try:
            cls.im = cls.make_input_method(cls.session)
        except BaseException:
            cls.session.close()
            raise
        cls.bus = harness.Bus()

    @classmethod
    def tearDownClass(cls):
        cls.im.close()
        cls.session.close()

    def setUp(self):
        env = dict(self.program_env(), WAYLAND_DEBUG="client")
        self.app = self.session.start_app(scale=self.qt_scale(), extra_env=env)
        self.addCleanup(self.session.stop_app)
        self.page = harness.Page(self.bus, self.bus.application(self.app.pid))
        self.window = self.page.title
        while self.window.parent is not None and self.window.parent.getRole() != self.bus.pyatspi.ROLE_APPLICATION:
            self.window = self.window.parent

    def qt_scale(self):
        return None

    def program_env(self):
        return self.im.program_env()

    def cursor_rectangles(self):
        # Fcitx 5's plugin gives one kind of place; on Wayland it can only be the
        # window's.
        return [("window",) + rectangle[1:] for rectangle in self.im.cursor_rectangles()]

    def wire(self):
        return self.session.app_output()

    def in_page(self, node):
        """A control's box in the screenshot: its place in the window, as the
        program reports it, from where the page's top bar is drawn."""
        bar = self.top_bar()
        wx, wy, _, _ = self.bus.extents(self.window)
        x, y, width, height = self.bus.extents(node)
        s = self.SCALE
        return bar[0] + (x - wx) * s, bar[1] + (y - wy) * s, width * s, height * s

    def top_bar(self):
        def blue(colour):
            return harness.close_to(colour, harness.PRIMARY, 6)
        image = self.shoot()
        columns, rows = harness.projection(harness.mask(image, (0, 0, image.width, image.height), blue))
        if not columns:
            raise AssertionError("no top bar on screen")
        return columns[0], rows[0]

    def text_box(self):
        x, y, width, height = self.in_page(self.page.field)
        inset = 3 * self.SCALE
        return x + inset, y + inset, width - 2 * inset, height - 2 * inset

    def assert_preedit_at_caret(self, what):
        box = self.text_box()
        (left, top, right, bottom), image = input_method.caret(self.shoot, box)
        s = self.SCALE
        underline = input_method.underline_under(image, box, left - 1, s)
        if underline is None or underline[2] - underline[0] + 1 < 4 * s:
            path = os.path.join(harness.artifacts_dir(), type(self).__name__ + "-preedit.png")
            image.save(path)
            raise AssertionError("%s: no underline ends at the caret (x %d) in %s (%s)" % (what, left, box, path))
        committed = (box[0], box[1], underline[0] - 2 * s - box[0], box[3])
        self.assertGreater(underline[1], input_method.lowest_ink(image, committed),
                           "%s: the line at the caret is not below the text" % what)
        # What the program gave the input method, in the window's coordinates, on
        # the caret's pixels in the screenshot.
        kind, x, y, width, height = wait_for(self.cursor_rectangles, "the caret's place for the input method")[-1]
        if kind == "screen" and input_method.qt_version(self.app.pid) < (6, 8):
            # A Wayland window does not know where it is on the screen.
            self.known_fault = ("Qt %d.%d's IBus plugin tells IBus the caret's place on Wayland as a place on the "
                                "screen (%d, %d, a place in the window), so the candidate window would open near "
                                "the screen's corner" % (input_method.qt_version(self.app.pid) + (x, y)))
            return
        self.assertEqual(kind, "window", "%s: the program gave the caret's place on a screen it cannot know" % what)
        ox, oy = self.origin()
        k = self.rectangle_scale()
        x, y, width, height = ox + x * k, oy + y * k, width * k, height * k
        centre = (left + right) / 2
        told = "%s: the input method was told the caret is at %s, in a window at %s, its pixels are at %s" % (
            what, (x - ox, y - oy, width, height), (ox, oy), (left, top, right, bottom))
        self.assertTrue(x - s <= centre <= x + width + s and abs(x + width / 2 - centre) <= 1 + s, told)
        self.assertTrue(y - s <= top and bottom <= y + height + s and height <= 2 * (bottom - top + 1), told)

    def rectangle_scale(self):
        """Pixels of the screenshot to one of the rectangle's units."""
        return 1

    def test_types_accents_and_keeps_the_waiting_letter_across_presses(self):
        self.focus_field()
        self.keys(*input_method.KEYS)
        self.page.wait_field(input_method.COMMITTED)
        self.assert_preedit_at_caret("typed")
        presses = 0
        if self.click_button():
            presses += 1
            self.page.wait_count(presses)
            self.assertEqual(self.page.field_text(), input_method.COMMITTED)
            self.assert_preedit_at_caret("after a click on the button")
        action = self.page.button.queryAction()
        action.doAction([action.getName(i) for i in range(action.nActions)].index("Press"))
        presses += 1
        self.page.wait_count(presses)
        self.assertEqual(self.page.field_text(), input_method.COMMITTED)
        self.assert_preedit_at_caret("after the button's action")
        self.keys(*input_method.FINISH)
        self.page.wait_field(input_method.COMPLETED)
        # Select all and copy, then paste it after itself: the copy held it whole.
        self.keys("ctrl+a", "ctrl+c", "End", "ctrl+v")
        self.page.wait_field(input_method.COMPLETED * 2)
        self.assertEqual(self.page.count_text(), str(presses))
        if self.known_fault:
            self.skipTest(self.known_fault)


# ------------------------------------------------------------------ mutter ----

class IBusOnMutter(Typing, harness.unittest.TestCase):
    make_session = MutterSession

    @staticmethod
    def make_input_method(session):
        return input_method.IBus(session, xim=False)

    def shoot(self):
        return self.session.screenshot()

    def keys(self, *keys):
        self.session.key(*keys, delay_ms=input_method.PACE_MS)

    def cursor_rectangles(self):
        # IBus says whether it was given a place on the screen or in the window.
        return self.im.cursor_rectangles()

    def focus_field(self):
        # mutter grows a new window into place: the field is where it stays, the
        # same in two screenshots running.
        seen = []

        def settled():
            seen.append(self.try_in_page(self.page.field))
            return seen[-1] if seen[-1] is not None and seen[-2:-1] == seen[-1:] else None
        x, y, width, height = wait_for(settled, "the field on screen, settled")
        # The pointer comes from the output's far corner, off the window.
        self.session.park_pointer()
        self.pointer = (round(x + 20 * self.SCALE), round(y + height / 2))
        self.session.move(self.pointer[0] - 1, self.pointer[1])
        self.session.click(*self.pointer)
        wait_for(lambda: self.bus.pyatspi.STATE_FOCUSED in self.bus.states(self.page.field),
                 "the field to take the keyboard", pump=self.bus.pump)
        wait_for(self.cursor_rectangles, "the program to tell the input method where its caret is")
        self._origin = self.pointer_origin()
        # The pointer leaves the page, as a hand leaves the mouse to type.
        self.session.park_pointer()

    def try_in_page(self, node):
        try:
            return self.in_page(node)
        except AssertionError:
            return None

    def pointer_origin(self):
        """Where the window's surface begins in the screenshot: the pointer's place
        less its place in the surface, as the compositor told the program."""
        motions = re.findall(r"wl_pointer[@#]\d+\.(?:enter\(\d+, wl_surface[@#]\d+, |motion\(\d+, )"
                             r"([-\d.]+), ([-\d.]+)\)", self.wire())
        self.assertTrue(motions, "the compositor told the program of no pointer motion")
        local_x, local_y = (float(value) for value in motions[-1])
        return round(self.pointer[0] - local_x), round(self.pointer[1] - local_y)

    def origin(self):
        return self._origin

    def click_button(self):
        x, y, width, height = self.in_page(self.page.button)
        point = (round(x + width / 2), round(y + height / 2))
        self.session.move(point[0] - 1, point[1])
        self.session.click(*point)
        self.session.park_pointer()
        return True


class LargeMutterSession(MutterSession):
    # Room for the window at twice its size.
    OUTPUT = (1280, 1600)


class IBusOnMutterAtScale2(IBusOnMutter):
    make_session = LargeMutterSession
    SCALE = 2

    def qt_scale(self):
        return 2


# -------------------------------------------------------------------- sway ----

class SwaySession(harness.SwaySession):
    """sway's headless compositor (harness.py) with a keyboard on its seat, as a
    desktop session has."""

    def __init__(self, scale=1):
        super().__init__(scale)
        self.env.update(XDG_SESSION_TYPE="wayland")
        # A headless sway has a keyboard only while a virtual one exists, and a
        # program binds the seat's keyboard only once sway says there is one: a
        # key typed by a keyboard made for it would come before. So the seat keeps
        # a keyboard, as a desktop's does, from before the program starts (this
        # one types nothing, and waits out the session).
        self.keyboard = self._spawn(["wtype", "-s", "3600000"], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.STDOUT)
        wait_for(lambda: any(device.get("type") == "keyboard"
                             for device in json.loads(self.swaymsg("-t", "get_inputs"))),
                 "sway to have a keyboard")

    def screenshot(self):
        from PIL import Image
        path = os.path.join(self.root, "screen.png")
        subprocess.run(["grim", path], env=self.env, check=True, timeout=harness.TIMEOUT)
        with Image.open(path) as image:
            return image.convert("RGB")

    def swaymsg(self, *args):
        return subprocess.run(["swaymsg", "-s", self.ipc] + list(args), capture_output=True, text=True,
                              check=True, timeout=harness.TIMEOUT).stdout

    def view(self, pid):
        """sway's node for the program's window."""

        def views(node):
            yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from views(child)
        for node in views(json.loads(self.swaymsg("-t", "get_tree"))):
            if node.get("pid") == pid:
                return node
        raise AssertionError("sway has no window of the program")

    def focus(self, pid):
        """Gives the program's window the keyboard, as a click on it would."""
        self.swaymsg("[pid=%d]" % pid, "focus")
        wait_for(lambda: self.view(pid).get("focused"), "sway to focus the program's window")

    def surface_origin(self, pid):
        """Where the program's window's surface begins on the output, in its
        logical coordinates: the view's box less sway's title bar and border."""
        node = self.view(pid)
        return node["rect"]["x"] + node["window_rect"]["x"], node["rect"]["y"] + node["window_rect"]["y"]

    def type_keys(self, *keys):
        argv = ["wtype", "-d", str(input_method.PACE_MS)]
        for key in keys:
            *modifiers, name = key.split("+")
            for modifier in modifiers:
                argv += ["-M", modifier]
            argv += ["-k", name]
            for modifier in modifiers:
                argv += ["-m", modifier]
        subprocess.run(argv, env=self.env, check=True, timeout=harness.TIMEOUT)


class Fcitx5OnSway(Typing, harness.unittest.TestCase):
    """Fcitx 5 through its Qt plugin, over D-Bus: the keys reach the program, which
    asks the input method about each."""

    @classmethod
    def make_session(cls):
        return SwaySession(cls.SCALE)

    make_input_method = input_method.Fcitx5

    def shoot(self):
        return self.session.screenshot()

    def keys(self, *keys):
        self.session.type_keys(*keys)

    def origin(self):
        x, y = self.session.surface_origin(self.app.pid)
        return x * self.SCALE, y * self.SCALE

    def in_page(self, node):
        # sway draws the title bar outside the surface, where the page begins.
        ox, oy = self.origin()
        wx, wy, _, _ = self.bus.extents(self.window)
        x, y, width, height = self.bus.extents(node)
        s = self.SCALE
        return ox + (x - wx) * s, oy + (y - wy) * s, width * s, height * s

    def focus_field(self):
        # No pointer on a headless sway: Tab, which goes to the field first.
        wait_for(lambda: self.bus.pyatspi.STATE_SHOWING in self.bus.states(self.page.field), "the field to show",
                 pump=self.bus.pump)
        self.session.focus(self.app.pid)
        self.keys("Tab")
        try:
            wait_for(lambda: self.bus.pyatspi.STATE_FOCUSED in self.bus.states(self.page.field),
                     "the field to take the keyboard", pump=self.bus.pump)
        except AssertionError:
            keyboard = [line for line in self.wire().splitlines() if "wl_keyboard" in line]
            raise AssertionError("Tab did not bring the focus to the field; the program heard of the keyboard:\n"
                                 + "\n".join(keyboard[-12:]))
        wait_for(self.cursor_rectangles, "the program to tell the input method where its caret is")

    def click_button(self):
        return False


class Fcitx5OnSwayAtScale2(Fcitx5OnSway):
    SCALE = 2


if __name__ == "__main__":
    harness.main()
