"""The program on Wayland: Weston's headless compositor and Qt's Wayland platform.

Headless Weston has no input devices, so the press comes through the button's
action on the accessibility bus, as a screen reader or a switch device gives it.
"""

import os
import re
import subprocess

import harness
from harness import TOOLTIP, TOP_BAR_TITLE, WINDOW_TITLE, wait_for

harness.skip_unless("weston", modules=("pyatspi",))


class WaylandSession(harness.Session):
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
        socket = os.path.join(self.runtime_dir, self.SOCKET)

        def ready():
            if self.weston.poll() is not None:
                raise AssertionError("weston exited with %s:\n%s" % (self.weston.returncode, self.weston_log()))
            return os.path.exists(socket) and os.path.exists(socket + ".lock")

        wait_for(ready, "weston's socket")
        self.env.update(WAYLAND_DISPLAY=self.SOCKET, QT_QPA_PLATFORM="wayland")

    def weston_log(self):
        with open(self.log, errors="replace") as text:
            return text.read()


class OnWayland(harness.unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = WaylandSession()
        cls.bus = harness.Bus()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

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


if __name__ == "__main__":
    harness.main()
