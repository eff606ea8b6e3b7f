"""The program on Wayland, under three compositors.

- Weston's headless compositor: it has no input devices, so the press comes
  through the button's action on the accessibility bus, as a screen reader or a
  switch device gives it.
- GNOME's compositor, mutter, headless (harness.MutterSession): a compositor
  whose pixels its screen cast gives and which real input reaches through its
  remote desktop, as a user's mouse and keyboard do. The window is closed with
  its title bar's close button, which Qt 6.8 places as the desktop portal,
  started for the session, says.
- sway's headless compositor, which draws windows' title bars itself: there the
  program starts without the OpenGL stack, which Qt 6.4 would otherwise load.
"""

import os
import re
import shutil
import subprocess

import harness
from harness import MutterSession, TOOLTIP, TOP_BAR_TITLE, WINDOW_TITLE, read_log, wait_for, wait_for_socket

harness.skip_unless("weston", *MutterSession.TOOLS, modules=("pyatspi", "PIL", "Xlib"))

# What Qt's OpenGL client buffer integration on Wayland brings in: EGL's Mesa
# driver, the software rasteriser, LLVM, Qt's OpenGL module and the integration
# itself. (glvnd's libEGL.so.1, libGLX.so.0 and libOpenGL.so.0 are not on the list:
# libQt6Gui links them, so every Qt program maps them, on X11 too.)
GPU_STACK = re.compile(r"/(libEGL_mesa|swrast_dri|[a-z0-9]+_dri|libLLVM|libQt6OpenGL|"
                       r"libQt6WaylandEglClientHwIntegration|libqt-plugin-wayland-egl|"
                       r"libwayland-egl)[.-][^/]*$")

# The page's own size; a title bar and frame that Qt draws make the window larger.
PAGE_SIZE = (480, 640)


def mapped_libraries(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return {line.split()[-1] for line in maps if "/" in line}


def gpu_stack(pid):
    return sorted(path for path in mapped_libraries(pid) if GPU_STACK.search(path))


def qt_version(pid):
    """(major, minor) of the Qt that the program runs on, from its mapped libQt6Core."""
    for path in mapped_libraries(pid):
        found = re.search(r"libQt6Core\.so\.(\d+)\.(\d+)", path)
        if found:
            return int(found.group(1)), int(found.group(2))
    raise AssertionError("libQt6Core is not mapped")


class WestonSession(harness.Session):
    SOCKET = "wayland-corvale-e2e"

    def __init__(self):
        super().__init__()
        self.log = os.path.join(self.root, "weston.log")
        # Kiosk shell: the one window fills the output, as on a phone or a kiosk;
        # it needs no shell client of its own.
        self.weston = self._spawn(["weston", "--backend=headless-backend.so", "--shell=kiosk-shell.so",
                                   "--socket=" + self.SOCKET, "--no-config", "--idle-time=0",
                                   "--log=" + self.log],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_socket(self.weston, os.path.join(self.runtime_dir, self.SOCKET), "weston",
                        lambda: read_log(self.log))
        self.env.update(WAYLAND_DISPLAY=self.SOCKET, QT_QPA_PLATFORM="wayland")


class InSession(harness.unittest.TestCase):
    """Tests that share one compositor session (SESSION, a class) and the
    accessibility bus."""

    SESSION = None

    @classmethod
    def setUpClass(cls):
        cls.session = cls.SESSION()
        cls.bus = harness.Bus()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()


class OnWeston(InSession):
    SESSION = WestonSession

    def test_starts_and_a_press_raises_the_count(self):
        # The client's side of the Wayland wire, as libwayland logs it: proof that
        # the window is a Wayland surface (with no DISPLAY there is no fallback).
        app = self.session.start_app(extra_env={"WAYLAND_DEBUG": "client"})
        self.addCleanup(self.session.stop_app)
        self.assertNotIn("DISPLAY", self.session.env)
        page = harness.Page(self.bus, self.bus.application(app.pid))
        # libwayland writes an object's id after "@" up to 1.22 and after "#" from 1.23.
        wait_for(lambda: re.search(r'xdg_toplevel[@#]\d+\.set_title\("%s"\)' % WINDOW_TITLE,
                                   self.session.app_output()),
                 "the window's title on the Wayland wire")
        # Drawn: a buffer handed to the compositor for the window's surface.
        wait_for(lambda: re.search(r"wl_surface[@#]\d+\.attach\(wl_buffer[@#]", self.session.app_output()),
                 "the window's first frame on the Wayland wire")
        if qt_version(app.pid) >= (6, 8):
            # Qt 6.8 draws its title bar without the OpenGL integration.
            self.assertEqual(gpu_stack(app.pid), [])
        self.assertEqual(page.title.name, TOP_BAR_TITLE)
        self.assertEqual(page.button.name, TOOLTIP)
        self.assertEqual(page.count_text(), "0")
        self.assertIn(self.bus.pyatspi.STATE_SHOWING, self.bus.states(page.button))
        action = page.button.queryAction()
        press = [action.getName(index) for index in range(action.nActions)].index("Press")
        for presses in (1, 2):
            action.doAction(press)
            page.wait_count(presses)
        self.assertIsNone(app.poll(), "the program ended")


# ------------------------------------------------------------------ mutter ----

class OnMutter(InSession):
    SESSION = MutterSession

    def top_bar(self):
        """The page's top bar in mutter's output: (left, top, right, bottom), once drawn."""
        def is_blue(colour):
            return harness.close_to(colour, harness.PRIMARY, 6)

        def drawn():
            image = self.session.screenshot()
            whole = (0, 0, image.width, image.height)
            if harness.count(image, whole, is_blue) < 400 * 40:
                return None
            columns, rows = harness.projection(harness.mask(image, whole, is_blue))
            # The bar is the widest run of blue; the round button sits below it.
            return columns[0], rows[0], columns[-1], rows[0] + 56 - 1

        # Mutter grows a new window into place: the bar is where it stays, the same
        # in two screenshots running.
        seen = []

        def settled():
            seen.append(drawn())
            return seen[-1] if seen[-1] is not None and seen[-2:-1] == seen[-1:] else None
        return wait_for(settled, "the page's top bar in mutter's output, settled")

    def close_button(self, bar):
        """The centre of the title bar's close button, once drawn: the rightmost
        dark mark inside the title bar above the page; None while it has none."""
        left, top, right, _ = bar
        image = self.session.screenshot()
        # The title bar: the light rows above the page, up to mutter's dark background.
        strip = top
        while strip > 0 and harness.luminance(image.getpixel((left + 2, strip - 1))) > 160:
            strip -= 1
        self.assertGreater(top - strip, 10, "no title bar above the page")
        # Its right end, where the buttons go. A dark pixel counts only with the
        # title bar's light to its right on its row: mutter's background, which
        # shows past a rounded corner, is no mark.
        x0 = right - 60
        pixels = image.load()
        marks = []
        for y in range(strip, top):
            row = [harness.luminance(pixels[x, y]) for x in range(x0, right + 1)]
            light = [x for x, value in enumerate(row) if value > 160]
            marks += [(x0 + x, y) for x, value in enumerate(row) if value < 110 and light and x < light[-1]]
        if not marks:
            return None
        # The close button: the marks within 16 px of the rightmost one.
        rightmost = max(x for x, _ in marks)
        button = [(x, y) for x, y in marks if x > rightmost - 16]
        xs, ys = [x for x, _ in button], [y for _, y in button]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def page_point(self, page, node, bar):
        """A control's centre in mutter's output: its place in the window, as the
        program reports it, from where the page's top bar is drawn."""
        window = page.title
        while window.parent is not None and window.parent.getRole() != self.bus.pyatspi.ROLE_APPLICATION:
            window = window.parent
        wx, wy, _, _ = self.bus.extents(window)
        x, y, width, height = self.bus.extents(node)
        return bar[0] + x - wx + width // 2, bar[1] + y - wy + height // 2

    def test_clicks_typing_and_the_close_button(self):
        session = self.session
        app = session.start_app()
        self.addCleanup(session.stop_app)
        page = harness.Page(self.bus, self.bus.application(app.pid))
        bar = self.top_bar()
        self.assertGreaterEqual(bar[2] - bar[0] + 1, PAGE_SIZE[0] - 2, "the top bar spans the page")
        # The pointer comes from the output's far corner, off the window, then goes
        # to the button.
        session.park_pointer()
        button = self.page_point(page, page.button, bar)
        session.move(button[0] - 2, button[1] - 2)
        session.click(*button, times=3, delay_ms=80)
        page.wait_count(3)

        field = self.page_point(page, page.field, bar)
        session.move(*field)
        session.click(*field)
        wait_for(lambda: self.bus.pyatspi.STATE_FOCUSED in self.bus.states(page.field),
                 "the field to take the keyboard", pump=self.bus.pump)
        session.type("typed on GNOME")
        page.wait_field("typed on GNOME")
        self.assertEqual(page.count_text(), "3")

        # Qt 6.8 draws the title bar's buttons as the desktop's button layout says,
        # which it reads from the desktop portal once the window is made.
        close = wait_for(lambda: self.close_button(bar),
                         "the close button in the title bar (with no desktop portal, Qt 6.8 draws none)")
        # Two moves: the title bar sees the pointer arrive over the button, then rest.
        session.move(close[0] - 3, close[1] + 3)
        session.move(*close)
        session.click(*close)
        try:
            app.wait(timeout=harness.TIMEOUT)
        except subprocess.TimeoutExpired:
            path = os.path.join(harness.artifacts_dir(), "mutter-close-button.png")
            self.session.screenshot().save(path)
            raise AssertionError("the close button at %s did not close the window (screen: %s)"
                                 % (close, path))
        self.assertEqual(app.returncode, 0)
        self.assertEqual(session.app_output(), "")


# -------------------------------------------------------------------- sway ----

class OnSway(InSession):
    SESSION = harness.SwaySession

    @classmethod
    def setUpClass(cls):
        if shutil.which("sway") is None:
            raise harness.unittest.SkipTest("needs sway (scripts/deps test)")
        super().setUpClass()

    def test_starts_without_the_gpu_stack_and_says_nothing(self):
        app = self.session.start_app()
        self.addCleanup(self.session.stop_app)
        # On the bus once shown: Qt 6.4 loads the integration as the window is shown.
        page = harness.Page(self.bus, self.bus.application(app.pid))
        self.assertIn(self.bus.pyatspi.STATE_SHOWING, self.bus.states(page.button))
        self.assertEqual(gpu_stack(app.pid), [])
        self.assertEqual(self.session.app_output(), "")

    def test_a_named_buffer_integration_is_kept(self):
        app = self.session.start_app(extra_env={"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION": "wayland-egl"})
        self.addCleanup(self.session.stop_app)
        harness.Page(self.bus, self.bus.application(app.pid))
        if qt_version(app.pid) < (6, 8):
            self.assertNotEqual(gpu_stack(app.pid), [], "the integration that the user named")


if __name__ == "__main__":
    harness.main()
