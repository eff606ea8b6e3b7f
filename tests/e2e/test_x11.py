"""The program on a real X server, used with real mouse and keyboard input.

Everything is read back from outside: the window's pixels, its X properties and
the accessibility bus.
"""

import os
import zlib

import harness
from harness import (LINE, ON_PRIMARY, PRIMARY, TOOLTIP, TOP_BAR_TITLE, WINDOW_TITLE, close_to,
                     luminance, wait_for)

harness.skip_unless("Xvfb", "xdotool", "xprop", modules=("pyatspi", "PIL", "Xlib"))


def dark(colour):
    return luminance(colour) < 90


def grey(colour):
    return 100 <= luminance(colour) <= 225


class OnScreen(harness.ProgramTestCase):
    def pixels(self, image, node, inset=0, predicate=dark):
        """The pixels of the control whose colour passes the predicate, as a mask."""
        x, y, width, height = self.on_screen(node)
        return harness.mask(image, (x + inset, y + inset, width - 2 * inset, height - 2 * inset), predicate)

    @staticmethod
    def amount(shape):
        return shape.histogram()[255]

    def hint_shows(self, image):
        """The hint's grey letters are in the field, and no dark ones but a caret."""
        hint = self.pixels(image, self.page.field, inset=3, predicate=grey)
        typed_columns = harness.projection(self.pixels(image, self.page.field, inset=3))[0]
        return self.amount(hint) >= 30 and len(typed_columns) <= 2

    def typed_text_shows(self, image):
        return len(harness.projection(self.pixels(image, self.page.field, inset=3))[0]) > 10

    def wait_look(self, condition, what):
        return wait_for(lambda: condition(self.session.screenshot()), what)


class PageOnScreen(OnScreen):
    def test_window_title(self):
        self.assertEqual(self.session.window_name(), WINDOW_TITLE)
        net_name = self.session.x("xprop", "-id", self.session.wid, "_NET_WM_NAME")
        self.assertIn('"%s"' % WINDOW_TITLE, net_name)
        self.assertEqual(self.window.name, WINDOW_TITLE)

    def test_page_shows_at_start(self):
        image = self.session.screenshot()
        # The top bar: the theme's blue (its bar shade, see harness.PRIMARY) across the
        # window's width, a light title on it.
        bar = (0, 0, image.width, round(56 * self.scale))
        self.assertGreater(harness.count(image, bar, lambda c: close_to(c, PRIMARY)) / (bar[2] * bar[3]), 0.8,
                           "the top bar is not blue")
        self.assertGreater(self.amount(self.pixels(image, self.page.title,
                                                   predicate=lambda c: close_to(c, ON_PRIMARY, 40))),
                           100 * self.scale ** 2, "no title on the top bar")
        self.assertEqual(self.page.title.name, TOP_BAR_TITLE)
        # The line and the count, the count in larger letters.
        line = self.pixels(image, self.page.line)
        count = self.pixels(image, self.page.count)
        self.assertGreater(self.amount(line), 200, "the line is not drawn")
        self.assertGreater(self.amount(count), 15, "the count is not drawn")
        self.assertEqual(self.page.line.name, LINE)
        self.assertEqual(self.page.count_text(), "0")
        line_height = line.getbbox()[3] - 1 - line.getbbox()[1]
        digit_height = count.getbbox()[3] - 1 - count.getbbox()[1]
        self.assertGreater(digit_height, 1.3 * line_height, "the count does not stand out")
        # The empty field shows its hint.
        self.assertEqual(self.page.field_text(), "")
        self.assertTrue(self.hint_shows(image), "the hint is not shown")


class Presses(OnScreen):
    def test_clicks_raise_the_count(self):
        self.click(self.page.button)
        self.page.wait_count(1)
        self.click(self.page.button)
        self.page.wait_count(2)
        # Five clicks in quick succession: every one counts.
        self.click(self.page.button, times=5)
        self.page.wait_count(7)

    def test_typed_text_stays_while_the_button_is_pressed(self):
        self.session.focus_window()
        self.click(self.page.field)
        typed = "Hello, world 42"
        self.session.type(typed)
        self.page.wait_field(typed)
        self.click(self.page.button, times=3)
        self.page.wait_count(3)
        self.assertEqual(self.page.field_text(), typed)
        self.assertTrue(self.typed_text_shows(self.session.screenshot()))
        # The click left the caret in the field: typing goes on where it stopped.
        self.session.type("!")
        self.page.wait_field(typed + "!")

    def test_clearing_the_field_brings_the_hint_back_and_keeps_the_count(self):
        self.session.focus_window()
        self.click(self.page.button, times=2)
        self.page.wait_count(2)
        self.click(self.page.field)
        self.session.type("abc")
        self.page.wait_field("abc")
        self.wait_look(lambda image: self.typed_text_shows(image) and not self.hint_shows(image),
                       "the typed text in place of the hint")
        self.session.key("ctrl+a", "BackSpace")
        self.page.wait_field("")
        self.wait_look(self.hint_shows, "the hint to show again")
        self.assertEqual(self.page.count_text(), "2")

    def test_copy_and_paste_with_the_keyboard(self):
        self.session.focus_window()
        self.click(self.page.field)
        self.session.type("copy me")
        self.page.wait_field("copy me")
        self.session.key("ctrl+a", "ctrl+c", "BackSpace")
        self.page.wait_field("")
        # Only the clipboard still has the text.
        self.session.key("ctrl+v")
        self.page.wait_field("copy me")
        self.session.key("ctrl+v")
        self.page.wait_field("copy mecopy me")
        self.assertEqual(self.page.count_text(), "0")


class Tooltip(OnScreen):
    def test_tooltip_on_hover(self):
        # Tooltips are for the active window, as a window manager makes it on a click.
        self.session.focus_window()
        self.hover(self.page.button)
        tips = wait_for(lambda: self.bus.tool_tips(self.page.app), "the tooltip", pump=self.bus.pump)
        self.assertEqual(tips, [TOOLTIP])
        # It is on the screen, next to the pointer, with letters on it.
        windows = wait_for(lambda: [w for w in self.session.xdotool(
            "search", "--onlyvisible", "--pid", self.app.pid).split() if w != self.session.wid],
            "the tooltip's window")
        image = self.session.screenshot(windows[0])
        colours = harness.colours(image)
        background = colours.most_common(1)[0][0]
        letters = sum(number for colour, number in colours.items()
                      if abs(luminance(colour) - luminance(background)) > 100)
        self.assertGreater(letters, 40, "the tooltip has no text")
        # Moving away hides it.
        self.session.move(5, round(300 * self.scale))
        wait_for(lambda: not self.bus.tool_tips(self.page.app), "the tooltip to hide", pump=self.bus.pump)


class KeyboardOnly(OnScreen):
    def focused(self, node):
        return self.bus.pyatspi.STATE_FOCUSED in self.bus.states(node)

    def test_tab_reaches_the_button_and_space_and_enter_press_it(self):
        self.session.focus_window()
        # At start no control has the keyboard: no caret, no ring.
        self.assertFalse(self.focused(self.page.field))
        self.assertFalse(self.focused(self.page.button))
        self.session.key("Tab")
        wait_for(lambda: self.focused(self.page.field), "the field to take the focus", pump=self.bus.pump)
        self.session.key("Tab")
        wait_for(lambda: self.focused(self.page.button), "the button to take the focus", pump=self.bus.pump)
        for presses, key in enumerate(("space", "Return", "KP_Enter"), start=1):
            with self.subTest(key=key):
                self.session.key(key)
                self.page.wait_count(presses)
        self.assertEqual(self.page.field_text(), "")
        # And back to the field, which takes typing again.
        self.session.key("shift+Tab")
        wait_for(lambda: self.focused(self.page.field), "the field to take the focus back", pump=self.bus.pump)
        self.session.type("x")
        self.page.wait_field("x")
        self.assertEqual(self.page.count_text(), "3")


def solid_png(width, height, rgb):
    """A PNG of one opaque colour, written by hand: no image tool needed."""
    def chunk(kind, data):
        return (len(data).to_bytes(4, "big") + kind + data
                + zlib.crc32(kind + data).to_bytes(4, "big"))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


class WindowIcon(harness.ProgramTestCase):
    """The icon that window managers and task switchers show: _NET_WM_ICON."""

    def icons(self, condition=lambda icons: True):
        """{(width, height): ARGB pixels, row by row} of the window's _NET_WM_ICON,
        once it is set (just after the first frame) and `condition` holds."""
        def read():
            text = self.session.x("xprop", "-id", self.session.wid, "-notype", "-f", "_NET_WM_ICON",
                                  "32c", "_NET_WM_ICON")
            if "=" not in text:
                return None
            values = [int(value) for value in text.split("=", 1)[1].replace(",", " ").split()]
            icons = {}
            while values:
                width, height = values[0], values[1]
                icons[(width, height)] = values[2:2 + width * height]
                values = values[2 + width * height:]
            return icons if condition(icons) else None
        return wait_for(read, "the window's icon")

    @staticmethod
    def at(icon, size, x, y):
        argb = icon[y * size + x]
        return (argb >> 24) & 0xFF, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF

    def test_the_application_icon_at_1x_and_2x(self):
        icons = self.icons()
        # The sizes that window managers and task bars read, each drawn for itself and
        # at twice its size, and none larger: no window manager reads above 128 px.
        self.assertEqual(sorted(icons), [(size, size) for size in (16, 24, 32, 48, 64, 128)])
        for size, _ in icons:
            icon = icons[(size, size)]
            # The action button's white plus in the middle, on the tile's blue.
            alpha, *centre = self.at(icon, size, size // 2, size // 2)
            self.assertEqual((alpha, *centre), (255, 255, 255, 255), "%dx%d: no plus" % (size, size))
            alpha, *tile = self.at(icon, size, size // 4, size // 4)
            self.assertEqual(alpha, 255)
            self.assertTrue(tile[2] > 200 and tile[0] < 80, "%dx%d: no blue tile: %r" % (size, size, tile))
        # Decoded by Qt's own PNG reader, without loading the image-format plugins.
        with open("/proc/%d/maps" % self.app.pid) as maps:
            plugins = {line.split()[-1] for line in maps if "/imageformats/" in line}
        self.assertEqual(plugins, set())

    def test_the_icon_theme_comes_first(self):
        # An icon of the user's own, where the desktop's icon themes are looked up, at
        # the theme's sizes; the window is given those up to 128 px.
        red = (0xC0, 0x20, 0x20)
        cases = (
            ("the theme's one size, not the built-in ones", (32,), [(32, 32)]),
            ("a size above 128 px left out", (32, 256), [(32, 32)]),
            ("only a larger size: drawn at 128 px", (256,), [(128, 128)]),
        )
        for name, sizes, expected in cases:
            with self.subTest(name):
                data_home = os.path.join(self.session.root, "data-" + "-".join(map(str, sizes)))
                for size in sizes:
                    apps = os.path.join(data_home, "icons", "hicolor", "%dx%d" % (size, size), "apps")
                    os.makedirs(apps)
                    with open(os.path.join(apps, "org.corvale.Demo.png"), "wb") as out:
                        out.write(solid_png(size, size, red))
                self.session.stop_app()
                self.session.start_app(extra_env={"XDG_DATA_HOME": data_home})
                icons = self.icons()
                self.assertEqual(sorted(icons), expected, name)
                for size, _ in icons:
                    self.assertEqual(self.at(icons[(size, size)], size, size // 2, size // 2), (255, *red))


if __name__ == "__main__":
    harness.main()
