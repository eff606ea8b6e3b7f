"""The desktop's reading settings on X11, given as desktops give them.

- GNOME (and the other GTK-based desktops) serve their settings as XSETTINGS
  from a settings daemon on the display: here xsettingsd serves the interface
  font (Gtk/FontName), the caret's blink (Net/CursorBlink) and the theme's name
  (Net/ThemeName, "HighContrast" while GNOME's High Contrast is on).
- GNOME's Large Text reaches X11 programs as the display's resolution (Xft.dpi,
  Xft/DPI), while GSettings, which the desktop portal serves, says
  text-scaling-factor too: the text grows once, not twice.
- KDE Plasma keeps them in kdeglobals, in the user's configuration directory.
- A platform theme that the user names (QT_QPA_PLATFORMTHEME) still decides.

The texts' sizes are measured from the window's pixels against the page's own,
with no desktop at all (reading.py); each one measured is printed.
"""

import os

import contrast
import harness
import reading
from harness import PRIMARY, close_to, wait_for
from test_look import Look

harness.skip_unless("Xvfb", "xdotool", "xprop", "xsettingsd", "gsettings", "dbus-update-activation-environment",
                    modules=("pyatspi", "PIL", "Xlib", "wcag_contrast_ratio"))

GNOME = {"XDG_CURRENT_DESKTOP": "GNOME"}
KDE = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true", "KDE_SESSION_VERSION": "6"}
INTERFACE = "org.gnome.desktop.interface"

# The reading settings' interface font ("DejaVu Serif 18": 24 px), the same size in
# the page's own face, and the font as GNOME's settings daemon serves it.
READING = harness.READING
FONT = READING.font
SANS = "DejaVu Sans %g" % READING.points
FONT_PX = reading.points_to_px(READING.points)
FONT_XSETTINGS = READING.xsettings_of("Gtk/FontName")


def kde_settings(session, kdeglobals):
    """KDE's own settings for the program: `kdeglobals` as Plasma writes it, in a
    configuration directory of the session's."""
    config = os.path.join(session.root, "kde-config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "kdeglobals"), "w") as out:
        out.write(kdeglobals)
    return dict(KDE, XDG_CONFIG_HOME=config)


def kde_font(points):
    """kdeglobals' [General] font, as Plasma writes it: the reading settings' family."""
    return "[General]\nfont=%s,%g,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\n" % (READING.family, points)


KDE_FONT = kde_font(READING.points)
KDE_STEADY_CARET = """[KDE]
CursorBlinkRate=0
"""


class TextOnX11(reading.Reading, harness.ProgramTestCase):
    """The interface font from each desktop's own place, against the page as it is
    with no desktop."""

    def setUp(self):
        self.session.serve_xsettings(None)
        super().setUp()

    def test_the_text_follows_the_desktops_font(self):
        own = self.sizes("no desktop")
        own_image = self.session.settled_screenshot()
        self.assert_whole(own_image, "no desktop")
        # (what, XSETTINGS served, the program's environment, face)
        cases = (
            ("GNOME, XSETTINGS Gtk/FontName %r" % FONT, FONT_XSETTINGS, GNOME, "serif"),
            ("GNOME, XSETTINGS Gtk/FontName %r" % SANS, {"Gtk/FontName": SANS}, GNOME, "sans"),
            ("KDE, kdeglobals font=%s,%g" % (READING.family, READING.points), None,
             kde_settings(self.session, KDE_FONT), "serif"),
            ("QT_QPA_PLATFORMTHEME=gtk3 named, XSETTINGS %r" % FONT, FONT_XSETTINGS,
             dict(GNOME, QT_QPA_PLATFORMTHEME="gtk3"), "serif"),
        )
        lines = {}
        for what, xsettings, env, face in cases:
            self.session.serve_xsettings(xsettings)
            self.start(env)
            sizes = self.sizes(what)
            image = self.session.settled_screenshot()
            self.assert_scaled(sizes, own, FONT_PX / reading.OWN_BODY_PX, what)
            self.assert_whole(image, what)
            # Only the text changes: the colours stay the design's.
            self.assertTrue(close_to(image.getpixel((0, 0)), PRIMARY, tolerance=2),
                            "%s: the top bar is %r, not the design's %r" % (what, image.getpixel((0, 0)), PRIMARY))
            lines.setdefault(face, []).append((what, self.line_shape(image)))
        # The face is the desktop's too: each line in DejaVu Serif is drawn otherwise
        # than the line in DejaVu Sans at the same size (the page's own face).
        (_, sans), = lines["sans"]
        for what, serif in lines["serif"]:
            with self.subTest(face=what):
                self.assertGreater(differing_share(serif, sans), 0.2,
                                   "%s: the line is drawn as in DejaVu Sans" % what)

    def test_no_desktop_and_no_font_leave_the_page_as_it_is(self):
        # A settings daemon that names no font (a desktop that leaves it to each
        # program) and a KDE without a font in kdeglobals: the page's own sizes.
        own = self.sizes("no desktop")
        for what, xsettings, env in (
                ("GNOME, XSETTINGS without Gtk/FontName", {"Net/ThemeName": "Adwaita"}, GNOME),
                ("KDE, kdeglobals without a font", None, kde_settings(self.session, "[General]\n"))):
            self.session.serve_xsettings(xsettings)
            self.start(env)
            self.assertEqual(self.sizes(what), own, what)


def differing_share(a, b):
    """The share of two masks' pixels, over both, that only one of them holds."""
    from PIL import Image, ImageChops
    size = (max(a.width, b.width), max(a.height, b.height))
    first, second = Image.new("L", size), Image.new("L", size)
    first.paste(a)
    second.paste(b)
    either = ImageChops.lighter(first, second).histogram()[255]
    return ImageChops.difference(first, second).histogram()[255] / either


class ChangesWhileTheProgramRuns(reading.Reading, harness.ProgramTestCase):
    """A person changes the font while the page is open, after typing into the field:
    the page follows at once and keeps what was typed."""

    def setUp(self):
        self.session.serve_xsettings(None)
        super().setUp()

    def follows(self, ratio, base, what):
        wait_for(lambda: all(self.scaled(self.measure(self.session.screenshot()), base, ratio, name)
                             for name in reading.TEXTS),
                 "the page to follow: %s" % what)
        self.assert_scaled(self.sizes(what), base, ratio, what)
        self.assert_whole(self.session.settled_screenshot(), what)
        self.assertEqual(self.bus.text(self.page.field), "kept")

    def test_gnome_settings_daemon_comes_changes_and_goes(self):
        self.start(GNOME)
        own = self.sizes("GNOME with no settings daemon yet")
        self.type_into_field("kept")
        # The daemon starts (a new manager), the user picks another size (the same
        # manager's settings change), and the daemon ends.
        self.session.serve_xsettings(FONT_XSETTINGS)
        self.follows(FONT_PX / reading.OWN_BODY_PX, own, "a settings daemon starts with %r" % FONT)
        self.session.update_xsettings({"Gtk/FontName": "%s 12" % READING.family})
        self.follows(reading.points_to_px(12) / reading.OWN_BODY_PX, own, "the font set to 12 pt")
        self.session.serve_xsettings(None)
        self.follows(1.0, own, "the settings daemon ends")

    def test_kde_rewrites_kdeglobals(self):
        env = kde_settings(self.session, "[General]\n")
        self.start(env)
        own = self.sizes("KDE, kdeglobals without a font")
        self.type_into_field("kept")
        # As Plasma writes its settings: a new file renamed into place, twice.
        for points in (READING.points, 12):
            path = os.path.join(env["XDG_CONFIG_HOME"], "kdeglobals")
            with open(path + ".new", "w") as out:
                out.write(kde_font(points))
            os.rename(path + ".new", path)
            self.follows(reading.points_to_px(points) / reading.OWN_BODY_PX, own,
                         "kdeglobals rewritten with %s,%g" % (READING.family, points))


class LookAtTheDesktopFont(Look, harness.ProgramTestCase):
    """The page whole, from its smallest window to 3840x2160, in the desktop's large
    font: the window's minimum size makes room for the larger text."""

    ENV = GNOME

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.session.serve_xsettings(FONT_XSETTINGS)


class LargeTextOnX11(reading.Reading, harness.ProgramTestCase):
    """GNOME's Large Text on X11: the settings daemon sets the display's resolution
    (Xft.dpi and Xft/DPI, 144 for 1.5), and GSettings, served by the desktop portal
    that runs in a GNOME session, says text-scaling-factor 1.5 as well."""

    ENV = GNOME
    FONT = FONT_XSETTINGS

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.gsettings = harness.GSettings(cls.session, DISPLAY=cls.session.display)
        cls.gsettings.set(INTERFACE, "font-name", READING.gsetting(INTERFACE, "font-name"))

    @classmethod
    def tearDownClass(cls):
        try:
            cls.gsettings.close()
        finally:
            super().tearDownClass()

    def setUp(self):
        self.session.serve_xsettings(self.FONT)
        super().setUp()

    def test_the_text_grows_once(self):
        normal = self.sizes("GNOME on X11, %r" % FONT)
        self.gsettings.set(INTERFACE, "text-scaling-factor", 1.5)
        self.addCleanup(self.gsettings.set, INTERFACE, "text-scaling-factor", None)
        self.session.set_x_resources("Xft.dpi: 144")
        self.addCleanup(self.session.set_x_resources, None)
        self.session.serve_xsettings(dict(self.FONT, **{"Xft/DPI": 144 * 1024}))
        self.start()
        what = "GNOME on X11, %r, Large Text (Xft.dpi 144, text-scaling-factor 1.5)" % FONT
        self.assert_scaled(self.sizes(what), normal, 1.5, what)


class CaretOnX11(reading.Reading, harness.ProgramTestCase):
    """The caret's blink as the desktop says; both ways, so that the check can fail."""

    def setUp(self):
        self.session.serve_xsettings(None)
        super().setUp()

    def test_blinks_where_the_desktop_says_nothing(self):
        self.assert_caret(False, "no desktop")

    def test_blinks_where_gnome_has_it_blink(self):
        self.session.serve_xsettings({"Net/CursorBlink": 1, "Net/CursorBlinkTime": 1200})
        self.start(GNOME)
        self.assert_caret(False, "GNOME, XSETTINGS Net/CursorBlink 1")

    def test_steady_where_gnome_turns_the_blink_off(self):
        steady = READING.xsettings_of("Net/CursorBlink")
        self.session.serve_xsettings(steady)
        self.start(GNOME)
        self.assert_caret(True, "GNOME, XSETTINGS Net/CursorBlink %d" % steady["Net/CursorBlink"])

    def test_steady_where_kde_turns_the_blink_off(self):
        self.start(kde_settings(self.session, KDE_STEADY_CARET))
        self.assert_caret(True, "KDE, kdeglobals CursorBlinkRate=0")


class HighContrastOnX11(contrast.Contrast, harness.ProgramTestCase):
    """GNOME's High Contrast on X11 (XSETTINGS Net/ThemeName "HighContrast"): every
    pair that the page draws, measured from the pixels, meets WCAG 2.2 AAA."""

    LEVEL = contrast.AAA
    ENV = GNOME

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.session.serve_xsettings({"Net/ThemeName": "HighContrast"})


if __name__ == "__main__":
    harness.main()
