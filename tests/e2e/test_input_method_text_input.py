"""Typing through Qt's own text-input-v3 on sway: KDE's way on Wayland, where no
QT_IM_MODULE is set. sway hands the keys to Fcitx 5, its input method
(input-method-v2), which sends its preedit and commits back through sway to the
program; the caret's place is the program's set_cursor_rectangle on the wire.
The rest is as in test_input_method_wayland.py, whose sessions this uses.
"""

import os
import re
import subprocess
import sys

import harness
import input_method
import test_input_method_wayland as wayland


def qt_wayland_client():
    """Qt's Wayland client library, as the loader finds it."""
    found = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True).stdout
    paths = re.findall(r"libQt6WaylandClient\.so\.6 \(.*?\) => (\S+)", found)
    if not paths:
        raise SystemExit("no libQt6WaylandClient.so.6 (qt6-wayland: scripts/deps test)")
    return os.path.realpath(paths[0])


# Checked in the library itself: a Qt without the protocol's client has no way to
# this input method on sway, which offers no other text-input.
with open(qt_wayland_client(), "rb") as library:
    if b"zwp_text_input_v3" not in library.read():
        print("SKIPPED: this release's Qt Wayland client (%s) has no text-input-v3, the only text-input "
              "that sway offers" % os.path.basename(qt_wayland_client()))
        sys.exit(harness.SKIP)


class TextInputOnSway(wayland.Fcitx5OnSway):
    def program_env(self):
        return self.im.program_env(plugin=False)

    def cursor_rectangles(self):
        return input_method.text_input_rectangles(self.wire())

    def rectangle_scale(self):
        # The rectangle is in the surface's logical coordinates.
        return self.SCALE


class TextInputOnSwayAtScale2(TextInputOnSway):
    SCALE = 2


if __name__ == "__main__":
    harness.main()
