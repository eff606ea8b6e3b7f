"""Input methods as desktops run them, each private to the session it serves.

IBus as GNOME starts it (ibus-daemon with no panel of its own) and Fcitx 5 as
KDE's users run it, both with m17n's dictionary-free latin-post engine: a letter
waits in the preedit for an accent that may follow it ("a" then "'" is "á").
Each keeps its configuration in the session's own directory, reached through
XDG_CONFIG_HOME, where the program's Qt plugin finds the daemon too.

What the program hands the input method for its candidate window is read where
the input method receives it: IBus's panel service (which this module serves,
`python3 input_method.py ibus-panel LOG`, in place of the panel that GNOME's shell
is), Fcitx 5's input context on the session bus (dbus-monitor), and on Wayland the
program's own text-input requests (WAYLAND_DEBUG=client).
"""

import os
import re
import signal
import subprocess
import sys
import time

import harness
from harness import TIMEOUT, read_log, wait_for

# The keys a person types for "áè ño" with latin-post, and what they leave: the
# accents join the letters before them, and the last letter waits for its own.
KEYS = ("a", "apostrophe", "e", "grave", "space", "n", "asciitilde", "o")
# The time between two keys: a person's pace. Qt's IBus plugin asks the engine about
# each key over the bus and lets a key that the engine leaves go on when the answer
# comes, which can pass the text that the engine committed for the key before it
# ("á èñ" for "áè ñ") when keys come faster than a loaded machine answers.
PACE_MS = 150
COMMITTED = "áè ñ"
PREEDIT = "o"
# The accent that joins the waiting letter, and a space that ends the letter
# (latin-post waits on after "ô", for a second "^"), and the text they make.
FINISH = ("asciicircum", "space")
COMPLETED = COMMITTED + "ô "


def qt_version(pid):
    """(major, minor) of the Qt that the program runs on, from its mapped libQt6Core."""
    with open("/proc/%d/maps" % pid) as maps:
        found = re.search(r"libQt6Core\.so\.(\d+)\.(\d+)", maps.read())
    if not found:
        raise AssertionError("libQt6Core is not mapped")
    return int(found.group(1)), int(found.group(2))


def _log(session, name):
    return open(os.path.join(session.root, name), "w")


def _bus_owner_pid(name):
    """The process that owns `name` on the script's session bus, or None; asked
    without starting the service that the bus would start for the name."""
    from gi.repository import Gio, GLib
    bus = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    try:
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None,
                             Gio.DBusCallFlags.NO_AUTO_START, -1, None).unpack()[0]
    except GLib.Error:
        return None
    finally:
        bus.close_sync(None)


def _private_config(session):
    """The session's own configuration directory, which the services that the
    session bus starts from now on (IBus's portal, which the daemon asks for) use
    too, as in a desktop session: none of them reads or writes the user's."""
    config = os.path.join(session.root, "im-config")
    os.makedirs(config, exist_ok=True)
    harness.update_bus_environment(session.env, XDG_CONFIG_HOME=config)
    return config


def _stop_group(process):
    # A daemon's helpers (engines, its X11 bridge) are in its process group; the
    # daemon has gone before the next session's starts on the same bus.
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class IBus:
    """ibus-daemon as GNOME's shell starts it (--panel=disable, and --xim on X11),
    with the m17n engine latin-post chosen as `ibus engine` chooses it. The engine
    underlines its preedit: IBus's m17n engine draws it plainly unless its
    preferences ask for an underline, and here they ask for one (kept, as GSettings,
    in a key file of the session's)."""

    ENGINE = "m17n:t:latn-post"

    def __init__(self, session, xim):
        self.session = session
        config = _private_config(session)
        keyfile = os.path.join(config, "glib-2.0", "settings")
        os.makedirs(keyfile)
        with open(os.path.join(keyfile, "keyfile"), "w") as out:
            out.write("[org/freedesktop/ibus/engine/m17n/t/latn-post]\npreedit-underline=1\n")
        self.env = dict(session.env, XDG_CONFIG_HOME=config, GSETTINGS_BACKEND="keyfile")
        self.daemon_log = os.path.join(session.root, "ibus.log")
        self.daemon = session._spawn(["ibus-daemon", "--replace", "--panel=disable"] + (["--xim"] if xim else []),
                                     env=self.env, stdout=_log(session, "ibus.log"), stderr=subprocess.STDOUT)
        addresses = os.path.join(config, "ibus", "bus")

        def address_written():
            if self.daemon.poll() is not None:
                raise AssertionError("ibus-daemon exited with %s:\n%s" % (self.daemon.returncode,
                                                                           read_log(self.daemon_log)))
            return os.path.isdir(addresses) and os.listdir(addresses)
        wait_for(address_written, "ibus-daemon to write its address")
        self.panel_log = os.path.join(session.root, "ibus-panel.log")
        self.panel = session._spawn([sys.executable, os.path.abspath(__file__), "ibus-panel", self.panel_log],
                                    env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        wait_for(lambda: "ready" in read_log(self.panel_log), "the panel service on IBus's bus")

        # The daemon takes the engine once it has read the engines' list.
        def chosen():
            self.ibus("engine", self.ENGINE)
            return self.ibus("engine").strip() == self.ENGINE
        wait_for(chosen, "IBus to take the engine " + self.ENGINE)

    def ibus(self, *args):
        return subprocess.run(["ibus"] + list(args), env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout

    # What GNOME's session sets for its programs.
    def program_env(self):
        env = {"QT_IM_MODULE": "ibus", "XDG_CONFIG_HOME": self.env["XDG_CONFIG_HOME"]}
        if "DISPLAY" in self.session.env:
            env["XMODIFIERS"] = "@im=ibus"
        return env

    def cursor_rectangles(self):
        """What the program said of its caret, in order: ("screen" or "window", x, y,
        width, height), as the daemon passed it to the panel."""
        found = []
        for line in read_log(self.panel_log).splitlines():
            kind, _, values = line.partition(" ")
            if kind in ("screen", "window"):
                found.append((kind,) + tuple(int(value) for value in values.split()))
        return found

    def close(self):
        for process in (self.panel, self.daemon):
            _stop_group(process)
        harness.update_bus_environment(self.session.env, XDG_CONFIG_HOME="")


class Fcitx5:
    """fcitx5 with a profile of m17n's latin-post alone, active from the start, in
    the session's own configuration directory. On Wayland it is also the
    compositor's input method (input-method-v2), where text-input reaches it."""

    ENGINE = "m17n_t_latn-post"
    # Its panels and tray and its IBus and clipboard services reach beyond the
    # session; what types is the engine, the D-Bus front end and, on Wayland, the
    # compositor's input method.
    LEFT_OUT = "classicui,kimpanel,notificationitem,ibusfrontend,clipboard"

    def __init__(self, session):
        self.session = session
        config = _private_config(session)
        os.makedirs(os.path.join(config, "fcitx5"))
        with open(os.path.join(config, "fcitx5", "profile"), "w") as out:
            out.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=%s\n\n"
                      "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                      "[Groups/0/Items/1]\nName=%s\nLayout=\n\n"
                      "[GroupOrder]\n0=Default\n" % (self.ENGINE, self.ENGINE))
        with open(os.path.join(config, "fcitx5", "config"), "w") as out:
            out.write("[Behavior]\nActiveByDefault=True\nShareInputState=All\n")
        self.env = dict(session.env, XDG_CONFIG_HOME=config)
        # What the program tells Fcitx 5 of its caret, on the session bus.
        self.monitor_log = os.path.join(session.root, "fcitx5-bus.log")
        self.monitor = session._spawn(["dbus-monitor", "--session",
                                       "type=method_call,interface=org.fcitx.Fcitx.InputContext1,"
                                       "member=SetCursorRect",
                                       "type=method_call,interface=org.fcitx.Fcitx.InputContext1,"
                                       "member=SetCursorRectV2"],
                                      env=self.env, stdout=_log(session, "fcitx5-bus.log"),
                                      stderr=subprocess.STDOUT)
        self.log = os.path.join(session.root, "fcitx5.log")
        self.daemon = session._spawn(["fcitx5", "--disable=" + self.LEFT_OUT], env=self.env,
                                     stdout=_log(session, "fcitx5.log"), stderr=subprocess.STDOUT)

        # Asked without starting it: the bus would start a second fcitx5 for the
        # name, which would take it first.
        def ready():
            if self.daemon.poll() is not None:
                raise AssertionError("fcitx5 exited with %s:\n%s" % (self.daemon.returncode, read_log(self.log)))
            return _bus_owner_pid("org.fcitx.Fcitx5") == self.daemon.pid
        wait_for(ready, "fcitx5 on the session bus")
        wait_for(lambda: "monitoring" in read_log(self.monitor_log) or os.path.getsize(self.monitor_log) > 0,
                 "dbus-monitor to listen")

    # What KDE's users set for Qt programs; with `plugin` False, nothing (Qt's own
    # text-input on Wayland).
    def program_env(self, plugin=True):
        env = {"XDG_CONFIG_HOME": self.env["XDG_CONFIG_HOME"]}
        if plugin:
            env["QT_IM_MODULE"] = "fcitx"
            if "DISPLAY" in self.session.env:
                env["XMODIFIERS"] = "@im=fcitx"
        return env

    def cursor_rectangles(self):
        """("screen", x, y, width, height) for each SetCursorRect or SetCursorRectV2
        (which adds the scale) that the program called, in order."""
        text = read_log(self.monitor_log)
        found = []
        for call in re.finditer(r"member=(SetCursorRect(?:V2)?)\n((?:\s+(?:int32|double) [-\d.]+\n)+)", text):
            numbers = [float(value) for value in re.findall(r"(?:int32|double) ([-\d.]+)", call.group(2))]
            found.append(("screen",) + tuple(int(value) for value in numbers[:4]))
        return found

    def close(self):
        for process in (self.daemon, self.monitor):
            _stop_group(process)
        harness.update_bus_environment(self.session.env, XDG_CONFIG_HOME="")


def text_input_rectangles(log):
    """The program's zwp_text_input_v3.set_cursor_rectangle requests, as
    ("window", x, y, width, height), from its WAYLAND_DEBUG=client log."""
    return [("window",) + tuple(int(value) for value in found.groups())
            for found in re.finditer(r"zwp_text_input_v3[@#]\d+\.set_cursor_rectangle\((-?\d+), (-?\d+), "
                                     r"(-?\d+), (-?\d+)\)", log)]


# ------------------------------------------------------------------ pixels ----

def dark(colour):
    return harness.luminance(colour) < 110


def caret(shoot, box, timeout=TIMEOUT):
    """The caret inside the box: (left, top, right, bottom) of the pixels that
    blink, and a screenshot with it shown. Nothing else in the box may change
    meanwhile."""
    from PIL import ImageChops
    first = shoot()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.1)
        image = shoot()
        changed = ImageChops.difference(harness.crop(first, box), harness.crop(image, box)).getbbox()
        if changed:
            left, top, right, bottom = changed
            shown = min((first, image), key=lambda im: sum(harness.crop(im, box).convert("L").getdata()))
            return (box[0] + left, box[1] + top, box[0] + right - 1, box[1] + bottom - 1), shown
    raise AssertionError("no caret blinks in %s" % (box,))


def underline_under(image, box, right, scale):
    """The widest underline in one row of the box that ends within 4 px (times the
    scale) before `right`: its dark pixels, solid or dashed (gaps of up to 2 px),
    as (left, row, right), or None."""
    x0, y0, width, height = box
    pixels = image.load()
    best = None
    for y in range(y0, y0 + height):
        ends = [x for x in range(right, right - 4 * scale - 1, -1) if dark(pixels[x, y])]
        if not ends:
            continue
        left = ends[0]
        for x in range(ends[0], x0, -1):
            if dark(pixels[x, y]):
                left = x
            elif left - x > 2 * scale:
                break
        if best is None or ends[0] - left > best[2] - best[0]:
            best = (left, y, ends[0])
    return best


def lowest_ink(image, box):
    """The lowest row of the box with a dark pixel, or None."""
    rows = harness.projection(harness.mask(image, box, dark))[1]
    return box[1] + rows[-1] if rows else None


# -------------------------------------------------------------- the panel ----

def serve_ibus_panel(log_path):
    """IBus's panel service, as a desktop's shell serves it: it hears where the
    focused program's caret is, in screen coordinates (SetCursorLocation) or, on
    Wayland, in the window's (SetCursorLocationRelative), and writes it down."""
    import gi
    gi.require_version("IBus", "1.0")
    from gi.repository import GLib, IBus as IBusLib
    IBusLib.init()
    bus = IBusLib.Bus()
    if not bus.is_connected():
        raise SystemExit("not connected to IBus")
    log = open(log_path, "w", buffering=1)

    class Panel(IBusLib.PanelService):
        def do_set_cursor_location(self, x, y, width, height):
            log.write("screen %d %d %d %d\n" % (x, y, width, height))

        def do_set_cursor_location_relative(self, x, y, width, height):
            log.write("window %d %d %d %d\n" % (x, y, width, height))

    panel = Panel(connection=bus.get_connection(), object_path=IBusLib.PATH_PANEL)
    bus.request_name(IBusLib.SERVICE_PANEL, 0)
    log.write("ready\n")
    bus.connect("disconnected", lambda *_: loop.quit())
    loop = GLib.MainLoop()
    loop.run()
    del panel


if __name__ == "__main__" and sys.argv[1:2] == ["ibus-panel"]:
    serve_ibus_panel(sys.argv[2])
