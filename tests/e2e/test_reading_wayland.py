"""The desktop's reading settings on GNOME's Wayland, where GSettings keeps them
and the desktop portal serves them: the interface font, Large Text
(text-scaling-factor), the caret's blink and High Contrast.

One session for every test: GNOME's compositor, mutter, headless
(harness.MutterSession), with dconf and the portal started by the
script's session bus, as a GNOME desktop has them. Each test sets what it needs
with gsettings, as a user's settings panel does, and puts it back. The program's
page is found in mutter's output, and from there on a screenshot is the page's
pixels only, so the checks read it as they read a window on X11.
"""

import os

import contrast
import harness
import reading
from harness import wait_for

harness.skip_unless(*harness.MutterSession.TOOLS, "gsettings", "dbus-update-activation-environment",
                    modules=("pyatspi", "PIL", "Xlib", "wcag_contrast_ratio"))

INTERFACE = "org.gnome.desktop.interface"
A11Y = "org.gnome.desktop.a11y.interface"
READING = harness.READING
FONT = READING.font
WHITE = (255, 255, 255)


class GnomeOnWayland(harness.MutterSession):
    """mutter, with GNOME's settings; once a program's page is found, screenshots
    and the window's place are the page's."""

    def __init__(self):
        super().__init__()
        self.gsettings = harness.GSettings(self, WAYLAND_DISPLAY=os.path.join(self.runtime_dir, self.SOCKET))
        self.page = None

    def start_app(self, scale=None, extra_env=None):
        self.page = None
        self.park_pointer()
        return super().start_app(scale, extra_env)

    def find_page(self, size):
        """Finds the page of this size (width, height) in mutter's output, once
        mutter has put its window in place: its white, the page's background, runs
        across the page's width and down to its bottom (a title bar and frame that
        Qt draws round it are a grey of their own)."""
        width, height = size
        self.page = None

        def place():
            image = self.screenshot()
            white = harness.mask(image, (0, 0, image.width, image.height), lambda colour: colour == WHITE)
            columns = harness.projection(white)[0]
            # A run of white columns as wide as the page (the pointer, which mutter
            # draws, is white inside too, but smaller).
            for start in range(len(columns) - width + 1):
                if columns[start + width - 1] - columns[start] == width - 1:
                    left = columns[start]
                    bottom = harness.projection(white.crop((left, 0, left + width, image.height)))[1][-1]
                    return left, bottom + 1 - height, width, height
            return None

        seen = []

        def settled():
            seen.append(place())
            return seen[-1] if seen[-1] is not None and seen[-2:-1] == seen[-1:] else None
        self.page = harness.wait_for(settled, "the page, %dx%d, in mutter's output" % size)
        top_left = self.screenshot().getpixel((0, 0))
        if top_left == WHITE:
            raise AssertionError("no top bar at the top left of the page found at %r" % (self.page,))

    def screenshot(self, window=None):
        image = super().screenshot(window)
        return image if self.page is None else harness.crop(image, self.page)

    def window_geometry(self):
        x, y, width, height = super().window_geometry()
        return (x, y, width, height) if self.page is None else (x + self.page[0], y + self.page[1]) + self.page[2:]

    def close(self):
        try:
            super().close()
        finally:
            self.gsettings.close()


def setUpModule():
    OnGnomeWayland.session = GnomeOnWayland()


def tearDownModule():
    OnGnomeWayland.session.close()


class OnGnomeWayland(harness.ProgramTestCase):
    """A program on the shared GNOME session; settings that a test sets are put
    back after it."""

    session = None

    @classmethod
    def setUpClass(cls):
        cls.bus = harness.Bus()

    @classmethod
    def tearDownClass(cls):
        pass

    def set(self, schema, key, value):
        self.session.gsettings.set(schema, key, value)
        self.addCleanup(self.session.gsettings.set, schema, key, None)

    def start(self, extra_env=None):
        super().start(extra_env)
        self.session.find_page(self.bus.extents(self.window)[2:])
        self.scale = self.session.window_geometry()[2] / self.bus.extents(self.window)[2]


class TextOnGnomeWayland(reading.Reading, OnGnomeWayland):
    def test_the_text_follows_the_desktops_font(self):
        # The page's own, where no desktop is named: the portal is not asked.
        self.start({"XDG_CURRENT_DESKTOP": ""})
        own = self.sizes("Wayland, no desktop")
        self.set(INTERFACE, "font-name", READING.gsetting(INTERFACE, "font-name"))
        self.start()
        what = "GNOME on Wayland, font-name %r" % FONT
        self.assert_scaled(self.sizes(what), own, reading.points_to_px(READING.points) / reading.OWN_BODY_PX, what)
        self.assert_whole(self.session.settled_screenshot(), what)

    def test_follows_a_portal_that_starts_with_the_program(self):
        # As the first program after logging in may find it: the session bus starts
        # the portal at the program's question.
        self.start({"XDG_CURRENT_DESKTOP": ""})
        own = self.measure(self.session.settled_screenshot())
        self.set(INTERFACE, "font-name", READING.gsetting(INTERFACE, "font-name"))
        harness.stop_portal()
        self.start()
        ratio = reading.points_to_px(READING.points) / reading.OWN_BODY_PX

        def follows():
            # The window grows with the text, should the font come after the first frame.
            self.session.find_page(self.bus.extents(self.window)[2:])
            sizes = self.measure(self.session.screenshot())
            return all(self.scaled(sizes, own, ratio, name) for name in reading.TEXTS)
        wait_for(follows, "the page to take the font %r from a portal that was not running" % FONT)
        self.sizes("GNOME on Wayland, %r, the portal started by the program" % FONT)

    def test_large_text_at_start_and_while_the_program_runs(self):
        font = self.session.gsettings.served(INTERFACE, "font-name")
        normal = self.sizes("GNOME on Wayland, font-name %r (GNOME's own)" % font)
        self.set(INTERFACE, "text-scaling-factor", 1.5)
        self.start()
        what = "GNOME on Wayland, Large Text (text-scaling-factor 1.5)"
        self.assert_scaled(self.sizes(what), normal, 1.5, what)
        self.assert_whole(self.session.settled_screenshot(), what)
        # Turned off while the program runs, as from the settings panel: the page
        # follows, as GTK's programs do.
        self.session.gsettings.set(INTERFACE, "text-scaling-factor", None)
        wait_for(lambda: all(self.scaled(self.measure(self.session.screenshot()), normal, 1.0, name)
                             for name in reading.TEXTS),
                 "the page to go back to its size as Large Text goes off")


class CaretOnGnomeWayland(reading.Reading, OnGnomeWayland):
    def test_blinks_as_gnome_has_it(self):
        self.assert_caret(False, "GNOME on Wayland, cursor-blink true")

    def test_steady_where_gnome_turns_the_blink_off(self):
        blink = READING.gsetting(INTERFACE, "cursor-blink")
        self.set(INTERFACE, "cursor-blink", blink)
        self.start()
        self.assert_caret(True, "GNOME on Wayland, cursor-blink %s" % str(blink).lower())


class HighContrastOnGnomeWayland(contrast.Contrast, OnGnomeWayland):
    """GNOME's High Contrast (org.gnome.desktop.a11y.interface high-contrast):
    every pair that the page draws, measured from the pixels, meets WCAG 2.2 AAA."""

    LEVEL = contrast.AAA

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.session.gsettings.set(A11Y, "high-contrast", True)

    @classmethod
    def tearDownClass(cls):
        cls.session.gsettings.set(A11Y, "high-contrast", None)


if __name__ == "__main__":
    harness.main()
