"""Runs the built program the way a user does and watches it from outside.

A session owns a private display (Xvfb, or a headless Wayland compositor), a
private runtime directory, a home of its own (tests/session_home.py: its own
configuration, data, cache and state folders, so its own dconf database, and none
of the variables of the desktop session of whoever runs the tests) and a private
font set. The program is driven only by real input (XTest through xdotool, or a
compositor's own remote desktop) and read back only through what any other client
can see: the window's pixels, X properties and the accessibility bus.

Each test script runs itself on a session bus of its own (see main()).
"""

import collections
import configparser
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from session_home import session_environment  # noqa: E402
from xserver import start_x_server  # noqa: E402  (tests/xserver.py, the one launcher)

# pyatspi calls the client library's older names; that is not ours to fix.
warnings.filterwarnings("ignore", category=DeprecationWarning)

SKIP = 77  # CTest's SKIP_RETURN_CODE for these tests

WINDOW_TITLE = "Corvale Demo"
TOP_BAR_TITLE = "Corvale Demo Home Page"
LINE = "You have pushed the button this many times:"
HINT = "Enter text"
TOOLTIP = "Increment"
# The desktop entry that the package installs.
DESKTOP_ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                             "org.corvale.Demo.desktop")

# Timeouts are generous: a loaded CI machine is slow, and polling returns as soon
# as the condition holds.
TIMEOUT = 20.0


def skip_unless(*tools, modules=()):
    """Leaves with a clear message (and CTest's skip code) when a tool is missing."""
    missing = [tool for tool in tools if shutil.which(tool) is None]
    for module in modules:
        try:
            __import__(module)
        except ImportError:
            missing.append("python module " + module)
    if missing:
        print("SKIPPED: needs " + ", ".join(missing) + " (install them with: scripts/deps test)")
        sys.exit(SKIP)


def demo_binary():
    path = os.environ.get("CORVALE_DEMO")
    if not path or not os.access(path, os.X_OK):
        raise SystemExit("CORVALE_DEMO must name the built corvale-demo (got %r)" % path)
    return path


def wait_for(condition, what, timeout=TIMEOUT, pump=None):
    """Polls `condition` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    delay = 0.01
    while True:
        if pump:
            pump()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(delay)
        delay = min(delay * 2, 0.1)


def artifacts_dir():
    path = os.environ.get("CORVALE_E2E_ARTIFACTS") or os.path.join(tempfile.gettempdir(), "corvale-e2e")
    os.makedirs(path, exist_ok=True)
    return path


def private_fonts(root):
    """A fontconfig set-up that sees exactly the fonts of Debian's fonts-dejavu-core.

    Whatever else the machine has installed, text renders the same, so the
    pinned screenshots stay comparable from machine to machine.
    """
    try:
        listing = subprocess.run(["dpkg-query", "-L", "fonts-dejavu-core"], check=True,
                                 capture_output=True, text=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        print("SKIPPED: needs the Debian package fonts-dejavu-core (scripts/deps test)")
        sys.exit(SKIP)
    fonts = os.path.join(root, "fonts")
    os.makedirs(fonts)
    for path in listing:
        if path.endswith(".ttf") and os.path.isfile(path):
            os.symlink(path, os.path.join(fonts, os.path.basename(path)))
    config = os.path.join(root, "fonts.conf")
    with open(config, "w") as out:
        out.write("""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>%s</dir>
  <cachedir>%s</cachedir>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
  </match>
</fontconfig>
""" % (fonts, os.path.join(root, "fontcache")))
    return config


def clean_environment(root, runtime_dir, fonts_conf):
    """The environment a user's session would give the program, with a home of the
    session's under `root`, minus anything of the machine or of whoever runs the
    tests that changes its look (scale, style, settings, fonts, language); the
    script's own session bus stays."""
    env = session_environment(root, runtime_dir, keep=("DBUS_SESSION_BUS_ADDRESS",))
    env.update(FONTCONFIG_FILE=fonts_conf,
               # Qt's bridge to the accessibility bus starts only when a screen
               # reader asks for it, or when told to.
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    return env


def _end_with_parent():
    # Should the test itself be killed (a CTest timeout), its display and program
    # go with it instead of living on.
    pr_set_pdeathsig = 1
    ctypes.CDLL(None, use_errno=True).prctl(pr_set_pdeathsig, signal.SIGTERM)


class Session:
    """A private display with the program on it; subclasses say which display."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="corvale-e2e-")
        self.runtime_dir = os.path.join(self.root, "runtime")
        os.mkdir(self.runtime_dir, 0o700)
        self.env = clean_environment(self.root, self.runtime_dir, private_fonts(self.root))
        self.app = None
        self._processes = []

    def _spawn(self, argv, env=None, **kwargs):
        process = subprocess.Popen(argv, env=env or self.env, start_new_session=True,
                                   preexec_fn=_end_with_parent, **kwargs)
        self._processes.append(process)
        return process

    def start_app(self, scale=None, extra_env=None):
        env = dict(self.env)
        if scale is not None:
            env["QT_SCALE_FACTOR"] = str(scale)
        env.update(extra_env or {})
        self.app_log = open(os.path.join(self.root, "app.log"), "w+")
        self.app = self._spawn([demo_binary()], env=env, stdout=self.app_log,
                               stderr=subprocess.STDOUT)
        return self.app

    def app_output(self):
        self.app_log.flush()
        self.app_log.seek(0)
        return self.app_log.read()

    def stop_app(self):
        if self.app is not None:
            self.app_log.close()
            self._stop(self.app)
            self._processes.remove(self.app)
            self.app = None

    @staticmethod
    def _stop(process):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def close(self):
        for process in reversed(self._processes):
            self._stop(process)
        self._processes.clear()
        shutil.rmtree(self.root, ignore_errors=True)


class XSession(Session):
    """Xvfb on a free display number, with a screen as large as the largest window
    that the page must serve."""

    SCREEN = (3840, 2160)

    def __init__(self):
        super().__init__()
        # No window manager: the program's window sits at the screen's origin,
        # exactly where it asks to be. No autorepeat (-r): on a loaded machine the
        # release of a key that XTest pressed can come late enough for the server to
        # repeat it, which a person's short press never does (an accent repeated
        # into an input method's engine undoes itself).
        server, self.display = start_x_server(
            "-dpi", "96", "-r", screen="%dx%dx24" % self.SCREEN, timeout=TIMEOUT,
            start_new_session=True, preexec_fn=_end_with_parent)
        if server is None:
            raise AssertionError("Xvfb did not start or did not report its display")
        self._processes.append(server)
        self._x = None
        self._xsettingsd = None
        self.env["DISPLAY"] = self.display
        self.wid = None
        # The keyboard's focus on the root window, where a window manager puts it
        # at start and where it returns when a focused window closes; a new X
        # server starts with it following the pointer, and grabs on it fail: Orca
        # 51 got none of its keys (the Orca modifier among them) on such a display.
        from Xlib import X
        connection = self.x_display()
        connection.set_input_focus(connection.screen().root, X.RevertToParent, X.CurrentTime)
        connection.sync()

    # ------------------------------------------------------------- X tools ----

    def x(self, *argv, check=True):
        return subprocess.run(list(argv), env=self.env, check=check, capture_output=True,
                              text=True, timeout=TIMEOUT).stdout

    def xdotool(self, *args):
        return self.x("xdotool", *[str(arg) for arg in args])

    def start_app(self, scale=None, extra_env=None):
        # Any earlier window is gone, and the pointer rests off the window.
        self.park_pointer()
        app = super().start_app(scale, extra_env)

        def window():
            if app.poll() is not None:
                raise AssertionError("corvale-demo exited with %s:\n%s" % (app.returncode, self.app_output()))
            found = self.x("xdotool", "search", "--onlyvisible", "--pid", str(app.pid), check=False).split()
            return found[0] if found else None

        self.wid = wait_for(window, "the program's window to show")
        return app

    def window_name(self):
        return self.xdotool("getwindowname", self.wid).strip()

    def window_geometry(self):
        """(x, y, width, height) of the program's window on the screen."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", self.wid).split():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def focus_window(self):
        # No window manager: give the window the keyboard as a manager would.
        self.xdotool("windowfocus", "--sync", self.wid)

    # The X server handles XTest input in order, so a click lands where the move
    # went; no waiting in between (`mousemove --sync` hangs when the pointer is
    # already there).
    def click(self, x, y, times=1, delay_ms=40):
        self.xdotool("mousemove", x, y, "click", "--repeat", times, "--delay", delay_ms, 1)

    def move(self, x, y):
        self.xdotool("mousemove", x, y)

    def park_pointer(self):
        """Moves the pointer to the screen's far corner, off the program's window."""
        self.move(self.SCREEN[0] - 1, self.SCREEN[1] - 1)

    def key(self, *keys, delay_ms=30, hold=None):
        """Presses each key (or chord, "shift+Tab") and lets it go; `hold` seconds
        in between, as a person holds a key, for what handles a key some time after
        it comes. xdotool's key lets go at once, and Orca 51, which handles a
        command once it has seen whether the key is pressed again, then took the
        release for news of its own: flat review started over at the focus."""
        if hold is None:
            self.xdotool("key", "--delay", delay_ms, *keys)
            return
        argv = []
        for key in keys:
            argv += ["keydown", key, "sleep", str(hold), "keyup", key, "sleep", str(delay_ms / 1000)]
        self.xdotool(*argv)

    def keycode(self, keysym):
        """The key that gives `keysym` ("KP_Subtract") with no modifier, as a person
        presses it; xdotool takes it by its number. Given the keysym, xdotool may hold
        a modifier with it to reach another level that has the keysym too (Debian
        testing's keypad minus has it on six, and xdotool held Control or Alt)."""
        from Xlib import XK
        connection = self.x_display()
        for code, index in connection.keysym_to_keycodes(XK.string_to_keysym(keysym)):
            if index == 0:
                return code
        raise AssertionError("no key gives %s unshifted" % keysym)

    def type(self, text):
        self.xdotool("type", "--delay", 30, text)

    def resize(self, width, height):
        self.xdotool("windowsize", "--sync", self.wid, width, height)

    def mouse_down(self, x, y):
        """Moves there and holds the left button down, until mouse_up()."""
        self.xdotool("mousemove", x, y, "mousedown", 1)

    def mouse_up(self):
        self.xdotool("mouseup", 1)

    def set_x_resources(self, resources):
        """The server's X resources ("Xft.dpi: 144"), for programs started from now on.

        Writes the root window's RESOURCE_MANAGER byte for byte as `xrdb -merge`
        does on a server that has none yet, with xprop (which these tests need
        anyway) rather than xrdb (which they do not). None removes them."""
        if resources is None:
            self.x("xprop", "-root", "-remove", "RESOURCE_MANAGER")
            return
        text = "".join("%s:\t%s\n" % tuple(part.strip() for part in line.split(":", 1))
                       for line in resources.strip().splitlines())
        self.x("xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", text)

    def serve_xsettings(self, settings):
        """Serves these XSETTINGS ({"Gtk/FontName": "DejaVu Serif 18", "Net/CursorBlink":
        0}) on the display as a desktop's settings daemon does, with xsettingsd, for
        programs started from now on. None ends the daemon: a display with no desktop."""
        if self._xsettingsd is not None:
            self._stop(self._xsettingsd)
            self._processes.remove(self._xsettingsd)
            self._xsettingsd = None
            wait_for(lambda: self._xsettings() is None, "the XSETTINGS daemon to leave the display")
        if settings is None:
            return
        config = os.path.join(self.root, "xsettingsd.conf")
        with open(config, "w") as out:
            for name, value in settings.items():
                out.write("%s %s\n" % (name, '"%s"' % value if isinstance(value, str) else value))
        self._xsettingsd = self._spawn(["xsettingsd", "--config", config],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def served():
            if self._xsettingsd.poll() is not None:
                raise AssertionError("xsettingsd exited with %s" % self._xsettingsd.returncode)
            data = self._xsettings()
            return data is not None and all(name.encode() in data for name in settings)
        wait_for(served, "xsettingsd to serve %s" % ", ".join(settings))

    def update_xsettings(self, settings):
        """Changes what the running xsettingsd serves, as a settings daemon does when
        the user changes a setting: the same manager, its settings written anew."""
        config = os.path.join(self.root, "xsettingsd.conf")
        with open(config, "w") as out:
            for name, value in settings.items():
                out.write("%s %s\n" % (name, '"%s"' % value if isinstance(value, str) else value))
        before = self._xsettings()
        self._xsettingsd.send_signal(signal.SIGHUP)
        wait_for(lambda: self._xsettings() != before, "xsettingsd to serve its new settings")

    def _xsettings(self):
        """The XSETTINGS that the display's settings manager serves, as the bytes of
        its property; None while no manager owns the display's settings."""
        from Xlib import X, error
        connection = self.x_display()
        owner = connection.get_selection_owner(connection.intern_atom("_XSETTINGS_S0"))
        if owner in (X.NONE, None) or getattr(owner, "id", owner) == X.NONE:
            return None
        atom = connection.intern_atom("_XSETTINGS_SETTINGS")
        try:
            value = owner.get_full_property(atom, X.AnyPropertyType)
        except error.XError:
            return None  # the manager is leaving
        return bytes(value.value) if value is not None else b""

    def x_display(self):
        """This test's own connection to the display (python3-xlib), opened once."""
        if self._x is None:
            from Xlib import display
            self._x = display.Display(self.display)
        return self._x

    def screenshot(self, window=None):
        """The window's pixels as an RGB image (PIL), read back from the X server."""
        from PIL import Image
        from Xlib import X
        connection = self.x_display()
        drawable = connection.create_resource_object("window", int(window or self.wid))
        geometry = drawable.get_geometry()
        if geometry.depth != 24:
            raise AssertionError("the window has depth %d, not 24" % geometry.depth)
        reply = drawable.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
        # A 24-bit visual's pixels travel as 32-bit words in the server's byte
        # order: blue, green, red and a pad byte on a little-endian server.
        raw = "BGRX" if connection.display.info.image_byte_order == X.LSBFirst else "XRGB"
        return Image.frombytes("RGB", (geometry.width, geometry.height), reply.data, "raw", raw)

    # How long the window must look the same to count as drawn, in seconds: on a
    # plain X server what the program draws is in the server's pixels at once.
    SETTLE = 0.0

    def settled_screenshot(self, window=None):
        """The window once two looks in a row agree, SETTLE seconds apart at least:
        what was asked for is drawn."""
        first = [None, None]  # the look, and when it was first seen

        def stable():
            image = self.screenshot(window)
            now = time.monotonic()
            if first[0] is None or image.tobytes() != first[0].tobytes():
                first[:] = image, now
                return None
            return image if now - first[1] >= self.SETTLE else None

        return wait_for(stable, "the window to finish drawing")

    def close(self):
        if self._x is not None:
            self._x.close()
            self._x = None
        super().close()


# ------------------------------------------------------------ Wayland ----

def wait_for_socket(process, socket, what, log):
    def ready():
        if process.poll() is not None:
            raise AssertionError("%s exited with %s:\n%s" % (what, process.returncode, log()))
        return os.path.exists(socket) and os.path.exists(socket + ".lock")
    wait_for(ready, what + "'s socket")


def read_log(path):
    try:
        with open(path, errors="replace") as text:
            return text.read()
    except OSError:
        return ""


class SwaySession(Session):
    """sway's headless compositor, which decorates windows itself, with one output
    at `scale`.

    sway refuses to run as root; as root, it runs as nobody, in a runtime
    directory of its own that the program reaches by the socket's full path."""

    def __init__(self, scale=1):
        super().__init__()
        self.sway_dir = tempfile.mkdtemp(prefix="corvale-sway-")
        config = os.path.join(self.sway_dir, "config")
        with open(config, "w") as out:
            out.write("xwayland disable\n" + ("output * scale %d\n" % scale if scale != 1 else ""))
        command = ["sway", "--config", config]
        if os.geteuid() == 0:
            os.chown(self.sway_dir, 65534, 65534)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        env = dict(self.env, XDG_RUNTIME_DIR=self.sway_dir, HOME=self.sway_dir,
                   WLR_BACKENDS="headless", WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.log = os.path.join(self.root, "sway.log")
        with open(self.log, "w") as log:
            self.sway = self._spawn(command, env=env, stdout=log, stderr=subprocess.STDOUT)

        def sockets():
            if self.sway.poll() is not None:
                raise AssertionError("sway exited with %s:\n%s" % (self.sway.returncode, read_log(self.log)))
            names = os.listdir(self.sway_dir)
            wayland = [name for name in names if name.startswith("wayland-") and not name.endswith(".lock")]
            ipc = [name for name in names if name.startswith("sway-ipc.")]
            return wayland and ipc and (os.path.join(self.sway_dir, wayland[0]), os.path.join(self.sway_dir, ipc[0]))

        display, self.ipc = wait_for(sockets, "sway's sockets")
        self.env.update(WAYLAND_DISPLAY=display, QT_QPA_PLATFORM="wayland")

    def close(self):
        super().close()
        shutil.rmtree(self.sway_dir, ignore_errors=True)


def wireplumber_command(config_home):
    """WirePlumber, the session manager that links a screen cast's stream to its
    reader, set (in `config_home`, the session's) to take none of the machine's
    sound, Bluetooth or camera devices, which are its user's. WirePlumber 0.5
    (Debian 13 and later) takes a profile of the session's own; 0.4 (Debian 12),
    which has no profiles, takes Lua settings that turn each device monitor off."""
    config = os.path.join(config_home, "wireplumber")
    listed = subprocess.run(["wireplumber", "--help"], capture_output=True, text=True, timeout=TIMEOUT).stdout
    if "--profile" in listed:
        os.makedirs(os.path.join(config, "wireplumber.conf.d"))
        with open(os.path.join(config, "wireplumber.conf.d", "screen-cast.conf"), "w") as out:
            out.write("wireplumber.profiles = {\n  screen-cast = {\n    inherits = [ main ]\n"
                      "    hardware.audio = disabled\n    hardware.bluetooth = disabled\n"
                      "    hardware.video-capture = disabled\n  }\n}\n")
        return ["wireplumber", "--profile", "screen-cast"]
    for folder, monitors in (("main.lua.d", ("alsa_monitor", "v4l2_monitor", "libcamera_monitor")),
                             ("bluetooth.lua.d", ("bluez_monitor",))):
        os.makedirs(os.path.join(config, folder))
        # Read after the package's own 50-*-config.lua, which turn them on.
        with open(os.path.join(config, folder, "60-screen-cast.lua"), "w") as out:
            out.write("".join("%s.enabled = false\n" % monitor for monitor in monitors))
    return ["wireplumber"]


class MutterRemoteDesktop:
    """What GNOME's remote desktop gets of mutter, on mutter's own bus: a
    remote-desktop session with a screen-cast stream of the whole output. The
    stream's frames come through PipeWire (GStreamer's pipewiresrc, converted to
    RGB), the newest kept; the pointer and the keys go to the session, the pointer
    in the stream's coordinates, which are the output's pixels."""

    BUTTON_LEFT = 0x110  # BTN_LEFT of linux/input-event-codes.h, as mutter takes buttons

    def __init__(self, address, pipewire_socket):
        import socket
        import gi
        gi.require_version("Gst", "1.0")
        from gi.repository import Gio, GLib, Gst
        self.Gio, self.GLib, self.Gst = Gio, GLib, Gst
        self._bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self._pipeline = None
        self.session = None
        wait_for(lambda: self._owned("org.gnome.Mutter.RemoteDesktop") and self._owned("org.gnome.Mutter.ScreenCast"),
                 "mutter's remote desktop and screen cast on its bus")
        self.session = self._call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                                  "org.gnome.Mutter.RemoteDesktop", "CreateSession")[0]
        session_id = self._call("org.gnome.Mutter.RemoteDesktop", self.session, "org.freedesktop.DBus.Properties",
                                "Get", "(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId")[0]
        cast = self._call("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                          "org.gnome.Mutter.ScreenCast", "CreateSession", "(a{sv})",
                          {"remote-desktop-session-id": GLib.Variant("s", session_id)})[0]
        # No connector named: mutter records its primary monitor, here its one
        # virtual monitor. The pointer is left out of the frames (cursor mode 0,
        # hidden), as a screenshot of a window leaves it out.
        self.stream = self._call("org.gnome.Mutter.ScreenCast", cast, "org.gnome.Mutter.ScreenCast.Session",
                                 "RecordMonitor", "(sa{sv})", "", {"cursor-mode": GLib.Variant("u", 0)})[0]
        nodes = []
        subscription = self._bus.signal_subscribe(
            None, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", self.stream, None,
            Gio.DBusSignalFlags.NONE, lambda *signal: nodes.append(signal[5].unpack()[0]))
        # The remote-desktop session starts its screen cast with it.
        self._session("Start")

        def added():
            context = GLib.MainContext.default()
            while context.iteration(False):
                pass
            return nodes
        node = wait_for(added, "mutter's screen cast on PipeWire")[0]
        self._bus.signal_unsubscribe(subscription)
        # The reader reaches the session's PipeWire by its socket, whichever runtime
        # directory the test itself runs with.
        self._pipewire = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._pipewire.connect(pipewire_socket)
        Gst.init(None)
        try:
            self._pipeline = Gst.parse_launch(
                "pipewiresrc fd=%d path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB"
                " ! appsink name=frames max-buffers=1 drop=true sync=false" % (self._pipewire.fileno(), node))
        except GLib.Error as error:
            raise AssertionError("GStreamer cannot read the screen cast (scripts/deps test): %s" % error.message)
        self._frames = self._pipeline.get_by_name("frames")
        self._frame = None
        self._pipeline.set_state(Gst.State.PLAYING)
        wait_for(self.frame, "the first frame of mutter's screen cast")

    def _owned(self, name):
        try:
            self._call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                       "(s)", name)
            return True
        except self.GLib.Error:
            return False

    def _call(self, service, path, interface, method, signature=None, *args):
        parameters = self.GLib.Variant(signature, args) if signature else None
        return self._bus.call_sync(service, path, interface, method, parameters, None,
                                   self.Gio.DBusCallFlags.NONE, int(TIMEOUT * 1000), None).unpack()

    def _session(self, method, signature=None, *args):
        return self._call("org.gnome.Mutter.RemoteDesktop", self.session, "org.gnome.Mutter.RemoteDesktop.Session",
                          method, signature, *args)

    def frame(self):
        """The output's newest frame as an RGB image (PIL); None before the first.
        mutter records a frame whenever what it shows changes, so the newest is what
        it shows, a frame or two late."""
        from PIL import Image
        error = self._pipeline.get_bus().pop_filtered(self.Gst.MessageType.ERROR)
        if error is not None:
            raise AssertionError("reading mutter's screen cast: %s" % error.parse_error()[0].message)
        sample = self._frames.emit("try-pull-sample", 0)
        if sample is not None:
            size = sample.get_caps().get_structure(0)
            width, height = size.get_value("width"), size.get_value("height")
            buffer = sample.get_buffer()
            readable, data = buffer.map(self.Gst.MapFlags.READ)
            if not readable:
                raise AssertionError("a frame of mutter's screen cast cannot be read")
            try:
                # GStreamer pads each row of raw RGB to four bytes.
                self._frame = Image.frombytes("RGB", (width, height), bytes(data.data), "raw", "RGB",
                                              len(data.data) // height)
            finally:
                buffer.unmap(data)
        return self._frame

    def pointer_to(self, x, y):
        self._session("NotifyPointerMotionAbsolute", "(sdd)", self.stream, float(x), float(y))

    def button(self, pressed):
        self._session("NotifyPointerButton", "(ib)", self.BUTTON_LEFT, pressed)

    def key(self, keysym, pressed):
        self._session("NotifyKeyboardKeysym", "(ub)", keysym, pressed)

    def close(self):
        if self._pipeline is not None:
            self._pipeline.set_state(self.Gst.State.NULL)
            self._pipewire.close()
        if self.session is not None:
            try:
                self._session("Stop")
            except self.GLib.Error:
                pass  # mutter has gone
        self._bus.close_sync(None)


def keysym(name):
    """The X keysym of a key's name as xdotool takes it ("Return", "apostrophe", "a")."""
    from Xlib import XK
    value = XK.string_to_keysym(name)
    if not value:
        raise AssertionError("no key named %r" % name)
    return value


def character_keysym(character):
    """The keysym that types a character: a Latin-1 character's is its code point,
    any other's its code point plus 0x01000000, as X's keysyms are numbered."""
    code = ord(character)
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x01000000 + code


class MutterSession(Session):
    """GNOME's compositor on a machine with no display of its own, as GNOME's
    remote desktop finds it: headless, with one virtual monitor as its output, a
    session bus of its own, and PipeWire with WirePlumber on the session's runtime
    directory. The output is read and the input given through mutter's remote
    desktop (MutterRemoteDesktop). mutter 50 (GNOME 49 and later) can no longer
    nest in an X server's window; mutter 43 and 48 run headless alike, so every
    release is driven the same way."""

    # What a script that makes one needs besides Python's Xlib and PIL (the keys'
    # names, the frames).
    TOOLS = ("mutter", "dbus-daemon", "pipewire", "wireplumber", "wayland-info")
    SOCKET = "wayland-corvale-mutter"
    OUTPUT = (1024, 768)
    # mutter records a program's new frame into the stream a frame or two later.
    SETTLE = 0.25
    # The modifiers of a key's name as xdotool writes them ("ctrl+a").
    MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}

    def __init__(self):
        super().__init__()
        self.remote = None
        read_end, write_end = os.pipe()
        self.session_bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_end],
                                       pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            address = pipe.readline().strip()
        if not address:
            raise AssertionError("dbus-daemon did not report its address")
        # mutter, PipeWire and WirePlumber keep their settings and their state in
        # the session's own directories, never in the user's.
        desktop = os.path.join(self.root, "desktop")
        env = dict(self.env, DBUS_SESSION_BUS_ADDRESS=address, XDG_CURRENT_DESKTOP="GNOME",
                   XDG_CONFIG_HOME=os.path.join(desktop, "config"), XDG_STATE_HOME=os.path.join(desktop, "state"))
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.logs = {name: os.path.join(self.root, name + ".log") for name in ("pipewire", "wireplumber", "mutter")}
        pipewire_socket = os.path.join(self.runtime_dir, "pipewire-0")
        self.pipewire = self._spawn_logged("pipewire", ["pipewire"], env)
        wait_for_socket(self.pipewire, pipewire_socket, "pipewire", lambda: read_log(self.logs["pipewire"]))
        self.wireplumber = self._spawn_logged("wireplumber", wireplumber_command(env["XDG_CONFIG_HOME"]), env)
        self.mutter = self._spawn_logged("mutter", ["mutter", "--headless", "--virtual-monitor", "%dx%d" % self.OUTPUT,
                                                    "--wayland", "--no-x11", "--wayland-display=" + self.SOCKET], env)
        wait_for_socket(self.mutter, os.path.join(self.runtime_dir, self.SOCKET), "mutter",
                        lambda: read_log(self.logs["mutter"]))
        try:
            self.remote = MutterRemoteDesktop(address, pipewire_socket)
        except AssertionError as error:
            raise AssertionError("%s\n%s" % (error, "\n".join("%s said:\n%s" % (name, read_log(path))
                                                               for name, path in self.logs.items())))
        # What screenshot() reads: the stream of mutter's whole output.
        self.wid = self.remote.stream
        self.env.update(WAYLAND_DISPLAY=self.SOCKET, QT_QPA_PLATFORM="wayland",
                        XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland")
        # The seat of a headless mutter has no pointer and no keyboard until the
        # remote-desktop session makes its own, at its first pointer event and at
        # its first key. A program hears of each only then (wl_seat.capabilities)
        # and binds it after, so the event that made the device reaches no
        # program: a test's first click and first key were lost. Both are made
        # here, before any program starts: the pointer moved to the far corner, and
        # a Shift pressed and let go over no window.
        self.park_pointer()
        self.key("Shift_L")
        wait_for(self._seat_has_pointer_and_keyboard, "mutter's seat to have the remote desktop's pointer and keyboard")
        # What a desktop session's start-up tells the session bus that its programs
        # use (here the script's own, not mutter's): the services that the bus
        # starts on demand, the desktop portal among them (it gives programs the
        # desktop's settings, the title bar's button layout too), reach this
        # compositor and serve this desktop. The bus keeps its own runtime
        # directory, so the display is named by its socket's full path.
        # The program's desktop entry where the portal looks for it, as its package
        # installs it, naming the built program: Qt 6.11 registers the program with
        # the portal by that entry's name, and says so on the terminal where the
        # portal finds no entry of that name.
        data = os.path.join(self.root, "data")
        os.makedirs(os.path.join(data, "applications"))
        with open(DESKTOP_ENTRY) as entry, open(os.path.join(data, "applications", os.path.basename(DESKTOP_ENTRY)),
                                                 "w") as out:
            out.write(re.sub(r"(?m)^Exec=.*$", "Exec=" + demo_binary(), entry.read()))
        self.update_bus_environment(WAYLAND_DISPLAY=os.path.join(self.runtime_dir, self.SOCKET),
                                    XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland",
                                    XDG_DATA_DIRS=data + ":/usr/local/share:/usr/share")

    def _spawn_logged(self, name, argv, env):
        with open(self.logs[name], "w") as log:
            return self._spawn(argv, env=env, stdout=log, stderr=subprocess.STDOUT)

    def _seat_has_pointer_and_keyboard(self):
        listed = subprocess.run(["wayland-info"], env=self.env, capture_output=True, text=True,
                                timeout=TIMEOUT).stdout
        return any("pointer" in line and "keyboard" in line for line in listed.splitlines()
                   if line.strip().startswith("capabilities:"))

    # ------------------------------------------------------------ input ----

    def move(self, x, y):
        # The output is the whole screen: a place beyond it is its edge.
        width, height = self.OUTPUT
        self.remote.pointer_to(min(max(x, 0), width - 1), min(max(y, 0), height - 1))

    def park_pointer(self):
        """Moves the pointer to the output's far corner, where no window is put."""
        self.move(self.OUTPUT[0] - 1, self.OUTPUT[1] - 1)

    def click(self, x, y, times=1, delay_ms=40):
        # mutter takes the session's events in order: the click lands where the
        # move went.
        self.move(x, y)
        for press in range(times):
            if press:
                time.sleep(delay_ms / 1000)
            self.remote.button(True)
            self.remote.button(False)

    def mouse_down(self, x, y):
        """Moves there and holds the left button down, until mouse_up()."""
        self.move(x, y)
        self.remote.button(True)

    def mouse_up(self):
        self.remote.button(False)

    def focus_window(self):
        # mutter gave the program's window the keyboard as it showed it, as on a
        # desktop; there is no window round it to focus.
        pass

    def key(self, *keys, delay_ms=30):
        """Presses each key ("Return", "ctrl+a") and lets it go, its modifiers held
        round it, as xdotool's key does."""
        for index, key in enumerate(keys):
            if index:
                time.sleep(delay_ms / 1000)
            *modifiers, name = key.split("+")
            held = [keysym(self.MODIFIERS.get(modifier, modifier)) for modifier in modifiers] + [keysym(name)]
            for value in held:
                self.remote.key(value, True)
            for value in reversed(held):
                self.remote.key(value, False)

    def type(self, text, delay_ms=30):
        """Types the text a character at a time; mutter holds Shift for a character
        that needs it."""
        for index, character in enumerate(text):
            if index:
                time.sleep(delay_ms / 1000)
            self.remote.key(character_keysym(character), True)
            self.remote.key(character_keysym(character), False)

    # ----------------------------------------------------------- pixels ----

    def screenshot(self, window=None):
        """mutter's whole output as an RGB image (PIL), from its screen cast."""
        return self.remote.frame()

    # Read as an X window is: twice alike, SETTLE seconds apart.
    settled_screenshot = XSession.settled_screenshot

    def window_geometry(self):
        """The output, whose pixels screenshot() reads, as the screen's one window."""
        return (0, 0) + self.OUTPUT

    def update_bus_environment(self, **variables):
        update_bus_environment(self.env, **variables)

    def close(self):
        try:
            if self.remote is not None:
                self.remote.close()
            # The portal that served this desktop goes with it, and the bus forgets
            # the display: a later session's program starts a portal of its own.
            stop_portal(self.env["DBUS_SESSION_BUS_ADDRESS"])
            self.update_bus_environment(WAYLAND_DISPLAY="", XDG_CURRENT_DESKTOP="", XDG_SESSION_TYPE="",
                                        XDG_DATA_DIRS="")
        finally:
            # Whatever mutter's own bus started for it (dconf's service) goes with it.
            for process in (self.mutter, self.wireplumber, self.pipewire, self.session_bus):
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            super().close()


def update_bus_environment(env, **variables):
    """Sets variables of the environment that the session bus (the one `env` names)
    gives the services it starts from now on."""
    subprocess.run(["dbus-update-activation-environment"] + list(variables),
                   env=dict(env, **variables), check=True, timeout=TIMEOUT,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ReadingSettings:
    """A low-vision user's reading settings and the routes that a GNOME session gives
    them by, as reading_settings.ini writes them down for these tests and for the
    benchmark's desktop sessions alike: the font (`font`, "DejaVu Serif 18", with its
    `family` and its size in `points`), the GSettings that dconf keeps (`gsetting()`),
    the XSETTINGS that GNOME's settings daemon serves on X11 (`xsettings`, as
    serve_xsettings takes them) and the desktop portal's settings (`portal`: bus
    name, object path, interface)."""

    PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reading_settings.ini")

    def __init__(self, path=PATH):
        parser = configparser.ConfigParser(interpolation=configparser.ExtendedInterpolation())
        parser.optionxform = str  # XSETTINGS' names keep their case
        with open(path) as text:
            parser.read_file(text)
        font = parser["font"]
        self.font, self.family, self.points = font["name"], font["family"], float(font["points"])
        self._gsettings = {section.split(" ", 1)[1]: dict(parser[section])
                           for section in parser.sections() if section.startswith("gsettings ")}
        self.xsettings = {name: value[1:-1] if value.startswith('"') else int(value)
                          for name, value in parser["xsettings"].items()}
        portal = parser["portal"]
        self.portal = (portal["service"], portal["path"], portal["interface"])

    def gsetting(self, schema, key):
        """The GSettings key's value, as a Python value."""
        from gi.repository import GLib
        return GLib.Variant.parse(None, self._gsettings[schema][key], None, None).unpack()

    def xsettings_of(self, *names):
        """Only these of the XSETTINGS."""
        return {name: self.xsettings[name] for name in names}


READING = ReadingSettings()


class GSettings:
    """GNOME's settings as a GNOME session keeps them: GSettings, written through
    dconf on the script's session bus, and served to programs by the desktop portal
    (with its GTK back end), which the bus starts for the session's desktop and
    display, given as `display` (DISPLAY=..., or WAYLAND_DISPLAY=... by its full
    path). They live in the session's own configuration folder, its dconf database,
    never in the user's."""

    PORTAL = READING.portal

    def __init__(self, session, **display):
        from gi.repository import Gio
        variables = dict(XDG_CONFIG_HOME=session.env["XDG_CONFIG_HOME"], XDG_CURRENT_DESKTOP="GNOME",
                         **display)
        # dconf named, so that where its module is missing gsettings says so
        # (instead of keeping the values in its own memory).
        self.env = dict(session.env, GSETTINGS_BACKEND="dconf", **variables)
        self._variables = list(variables)
        # Before dconf's service or the portal starts, so that both take them. A
        # portal that a program started earlier on the bus (Qt 6.8 asks it for the
        # desktop's look) serves what it was started for: it is ended, and the next
        # question starts it anew for this session.
        stop_portal()
        update_bus_environment(self.env, **variables)
        self._bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self._schemas = Gio.SettingsSchemaSource.get_default()

    def set(self, schema, key, value):
        """Sets `key` to a Python value (None: back to its default), then waits until
        the portal serves it (the first question starts the portal)."""
        from gi.repository import GLib
        described = self._schemas.lookup(schema, True)
        if described is None or not described.has_key(key):
            raise AssertionError("no GSettings key %s %s here (gsettings-desktop-schemas)" % (schema, key))
        if value is None:
            subprocess.run(["gsettings", "reset", schema, key], env=self.env, check=True, timeout=TIMEOUT)
            value = described.get_key(key).get_default_value().unpack()
        else:
            kind = described.get_key(key).get_value_type().dup_string()
            subprocess.run(["gsettings", "set", schema, key, GLib.Variant(kind, value).print_(False)],
                           env=self.env, check=True, timeout=TIMEOUT)
        wait_for(lambda: self.served(schema, key) == value,
                 "the desktop portal to serve %s %s = %r" % (schema, key, value))

    def served(self, schema, key):
        """What the portal says the key is; None while it cannot say."""
        from gi.repository import Gio, GLib
        try:
            # Read, not ReadOne, which Debian 12's portal lacks; its answer may come
            # wrapped in one variant more, which unpacking takes off too.
            return self._bus.call_sync(*self.PORTAL, "Read", GLib.Variant("(ss)", (schema, key)),
                                       GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
        except GLib.Error:
            return None

    def close(self):
        """Ends the portal and dconf's service, which hold this session's directories,
        and clears what the bus gives the services it starts."""
        self._bus.close_sync(None)
        stop_bus_services(PORTAL_SERVICES + ("ca.desrt.dconf",))
        update_bus_environment(self.env, **{name: "" for name in self._variables})


# ------------------------------------------------------------------ pixels ----
# Screenshots are PIL images in RGB; a box is (x, y, width, height).

def load_image(path):
    from PIL import Image
    with Image.open(path) as image:
        return image.convert("RGB")


def crop(image, box):
    """The part of the image inside the box, clipped to the image."""
    x, y, width, height = box
    return image.crop((max(0, x), max(0, y), min(image.width, x + width), min(image.height, y + height)))


def colours(image, box=None):
    """How many pixels of each colour the box holds, as a Counter."""
    region = image if box is None else crop(image, box)
    return collections.Counter({colour: count for count, colour in
                                region.getcolors(region.width * region.height) or ()})


def mask(image, box, predicate):
    """A greyscale image of the box: 255 where the pixel's colour passes the
    predicate, 0 elsewhere. The predicate runs once per colour, not per pixel."""
    from PIL import Image, ImageChops
    region = crop(image, box)
    result = Image.new("L", region.size, 0)
    for colour in colours(region):
        if predicate(colour):
            # Any channel that differs makes the difference's grey non-zero.
            other = ImageChops.difference(region, Image.new("RGB", region.size, colour))
            other = other.point(lambda value: 255 if value else 0).convert("L")
            result = ImageChops.lighter(result, other.point(lambda value: 0 if value else 255))
    return result


def count(image, box, predicate):
    """How many pixels of the box have a colour that passes the predicate."""
    return sum(number for colour, number in colours(image, box).items() if predicate(colour))


def projection(shape):
    """The columns and the rows (0-based, within the mask) that hold any of the mask."""
    from PIL import Image
    grey = shape.convert("F")
    columns = grey.resize((shape.width, 1), Image.BOX)
    rows = grey.resize((1, shape.height), Image.BOX)
    return ([x for x in range(shape.width) if columns.getpixel((x, 0)) > 0],
            [y for y in range(shape.height) if rows.getpixel((0, y)) > 0])


def overlap(a, b):
    """Whether two boxes share a pixel."""
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def close_to(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def luminance(colour):
    r, g, b = colour
    return (2126 * r + 7152 * g + 722 * b) // 10000


def hex_colour(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


# ------------------------------------------------------------------ colour ----

def contrast_ratio(a, b):
    """WCAG's contrast ratio of two 8-bit sRGB colours, from 1 to 21, in either
    order, as python3-wcag-contrast-ratio computes it."""
    import wcag_contrast_ratio
    return wcag_contrast_ratio.rgb(tuple(c / 255 for c in a), tuple(c / 255 for c in b))


# The colours that the page draws, written down from the design rather than worked
# out the way the theme works them out, so that a fault in the theme's choice shows
# here. The design's top bar and the button's disc at rest are the blue family's
# 700 (#1976D2): of its 500, 600 and 700 the first that carries the white 20 px
# title at 4.5:1 (3.1, 3.7 and 4.6:1). Under the pointer and held down the disc is
# one and two shades darker, the 800 and the 900.
PRIMARY = hex_colour(0x1976D2)
PRIMARY_HOVER = hex_colour(0x1565C0)
PRIMARY_PRESSED = hex_colour(0x0D47A1)
ON_PRIMARY = hex_colour(0xFFFFFF)


# ------------------------------------------------------------ accessibility ----

# What the bus says when it is asked about a node that has gone: the program serves
# no such object any more (a tooltip that hid, a window that closed), or has left
# the bus.
GONE = ("No such object path", "org.freedesktop.DBus.Error.UnknownObject",
        "org.freedesktop.DBus.Error.ServiceUnknown", "was not provided by any .service files",
        "disconnected from message bus without replying")


class Bus:
    """The program as a screen reader sees it, on the session's accessibility bus.

    A node can go at any moment (a tooltip hides by itself, a window closes): what
    reads the tree takes a node that has gone for one that is not there, and what
    waits for something to go takes its going as the answer."""

    def __init__(self):
        import pyatspi  # noqa: deferred so a missing module gives the skip message
        from gi.repository import Atspi, GLib
        self.pyatspi, self.Atspi, self.GLib = pyatspi, Atspi, GLib
        self.events = []
        self._listening = set()

    def pump(self):
        # A round trip to the registry makes the client library read what waits on
        # its connection; the main loop then hands the events to the listeners.
        self.pyatspi.Registry.getDesktop(0).get_child_count()
        context = self.GLib.MainContext.default()
        while context.iteration(False):
            pass

    def listen(self, event_type):
        """Records events of this type from now on (as a screen reader hears them)."""
        if event_type not in self._listening:
            self._listening.add(event_type)
            self.pyatspi.Registry.registerEventListener(self._record, event_type)

    def _record(self, event):
        try:
            name = event.source.name
        except Exception:  # the source may be gone already
            name = None
        self.events.append((event.type, event.source.path, name))

    def application(self, pid):
        """The program's accessible application, once its window is on the bus."""
        def find():
            desktop = self.pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                app = desktop.getChildAtIndex(index)
                try:
                    if app is not None and app.get_process_id() == pid and app.childCount > 0:
                        return app
                except Exception:
                    continue
            return None
        return wait_for(find, "the program on the accessibility bus", pump=self.pump)

    def fresh(self, node):
        """Drops what the client library cached, so a read asks the program."""
        node.clear_cache()
        return node

    def gone(self, error):
        """Whether `error`, raised by a question about a node, says that it has gone."""
        return isinstance(error, self.GLib.Error) and any(sign in str(error) for sign in GONE)

    def walk(self, node):
        """The node and all below it that are still there."""
        yield node
        try:
            children = [node.getChildAtIndex(index) for index in range(node.childCount)]
        except self.GLib.Error as error:
            if self.gone(error):
                return
            raise
        for child in children:
            if child is not None:
                yield from self.walk(child)

    def tool_tips(self, app):
        """The names of the tool tips that the program shows, each read as it is
        found; a tool tip that goes meanwhile is not among them."""
        names = []
        for node in self.walk(self.fresh(app)):
            try:
                if node.getRole() == self.pyatspi.ROLE_TOOL_TIP and \
                        self.pyatspi.STATE_SHOWING in self.states(node):
                    names.append(node.name)
            except self.GLib.Error as error:
                if not self.gone(error):
                    raise
        return names

    def find(self, app, role, name=None, description=None):
        """The one object with this role (and name / description) in the program."""
        self.fresh(app)
        matches = [node for node in self.walk(app)
                   if node.getRole() == role
                   and (name is None or node.name == name)
                   and (description is None or node.description == description)]
        if len(matches) != 1:
            raise AssertionError("expected one %s named %r, found %d" % (
                self.Atspi.Role(role).value_nick, name, len(matches)))
        return matches[0]

    def extents(self, node):
        """(x, y, width, height) on the screen, as the program reports it."""
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def states(self, node):
        """The node's states; once it has gone, AT-SPI's own word for that: defunct."""
        try:
            return set(self.fresh(node).getState().getStates())
        except self.GLib.Error as error:
            if self.gone(error):
                return {self.pyatspi.STATE_DEFUNCT}
            raise

    def text(self, node):
        return self.fresh(node).queryText().getText(0, -1)


class Page:
    """The page's controls on the accessibility bus, found by what they show."""

    def __init__(self, bus, app):
        pyatspi = bus.pyatspi
        self.bus, self.app = bus, app
        self.title = bus.find(app, pyatspi.ROLE_LABEL, TOP_BAR_TITLE)
        self.line = bus.find(app, pyatspi.ROLE_LABEL, LINE)
        self.field = bus.find(app, pyatspi.ROLE_TEXT)
        self.button = bus.find(app, pyatspi.ROLE_PUSH_BUTTON)
        labels = [node for node in bus.walk(app) if node.getRole() == pyatspi.ROLE_LABEL
                  and node.name not in (TOP_BAR_TITLE, LINE)]
        if len(labels) != 1:
            raise AssertionError("expected one count label, found %r" % [n.name for n in labels])
        self.count = labels[0]

    def count_text(self):
        return self.bus.fresh(self.count).name

    def wait_count(self, expected):
        expected = str(expected)
        try:
            return wait_for(lambda: self.count_text() == expected, "the count to read %s" % expected,
                            pump=self.bus.pump)
        except AssertionError:
            raise AssertionError("the count reads %r, expected %r" % (self.count_text(), expected))

    def field_text(self):
        return self.bus.text(self.field)

    def wait_field(self, expected):
        try:
            return wait_for(lambda: self.field_text() == expected, "the field to read %r" % expected,
                            pump=self.bus.pump)
        except AssertionError:
            raise AssertionError("the field reads %r, expected %r" % (self.field_text(), expected))

    def centre(self, node):
        x, y, width, height = self.bus.extents(node)
        return x + width // 2, y + height // 2


class ProgramTestCase(unittest.TestCase):
    """One display and bus for the class; a freshly started program for each test."""

    SCALE = None
    # What the program's environment has besides the session's (a desktop's
    # variables), at every start.
    ENV = None

    @classmethod
    def setUpClass(cls):
        cls.session = XSession()
        cls.bus = Bus()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        self.addCleanup(self.session.stop_app)
        self.addCleanup(self._keep_look_on_failure)
        self.start()

    def start(self, extra_env=None):
        """Starts the program, in place of one that runs, with the class's ENV and
        `extra_env`, and finds its page."""
        self.session.stop_app()
        env = dict(self.ENV or {})
        env.update(extra_env or {})
        self.app = self.session.start_app(scale=self.SCALE, extra_env=env)
        self.page = Page(self.bus, self.bus.application(self.app.pid))
        self.window = self.page.title.parent
        while self.window.parent is not None and self.window.parent.getRole() != self.bus.pyatspi.ROLE_APPLICATION:
            self.window = self.window.parent
        # The bus speaks in the program's own coordinates; X in the screen's pixels.
        self.scale = self.session.window_geometry()[2] / self.bus.extents(self.window)[2]

    def _keep_look_on_failure(self):
        # A failing test leaves the window's last look behind for whoever reads the log.
        outcome = getattr(self, "_outcome", None)
        if outcome is None or getattr(outcome, "success", True) or not self.session.wid:
            return
        path = os.path.join(artifacts_dir(), self.id().split(".")[-1] + ".png")
        try:
            self.session.screenshot().save(path)
            print("\nthe window at the failure: " + path + "\nthe program said:\n" + self.session.app_output())
        except Exception:
            pass

    def on_screen(self, node):
        """A control's box in the window's pixels."""
        x, y, width, height = self.bus.extents(node)
        wx, wy = self.bus.extents(self.window)[:2]
        s = self.scale
        return (round((x - wx) * s), round((y - wy) * s), round(width * s), round(height * s))

    def click(self, node, times=1):
        x, y, width, height = self.on_screen(node)
        wx, wy = self.session.window_geometry()[:2]
        self.session.click(wx + x + width // 2, wy + y + height // 2, times=times)

    def hover(self, node):
        x, y, width, height = self.on_screen(node)
        wx, wy = self.session.window_geometry()[:2]
        # Two moves: the program sees the pointer enter, then rest.
        self.session.move(wx + x + 1, wy + y + 1)
        self.session.move(wx + x + width // 2, wy + y + height // 2)


def main():
    """Runs the calling script's tests on a private session bus, verbose, with the
    exit code that CTest reads.

    The script and its bus run in a session of their own: a runtime folder, a home
    and none of the desktop session of whoever runs the tests. The accessibility
    bus that the session bus starts puts its socket in XDG_RUNTIME_DIR (else in
    ~/.cache): without a private one, two test scripts running side by side would
    share, and steal, each other's bus. What the bus starts (the accessibility bus,
    the desktop portal, dconf's service) reads and writes that home's settings, not
    the user's; and with no DISPLAY of the user's, the script's own accessibility
    client finds its bus on this session bus, not on the user's screen.
    """
    if os.environ.get("CORVALE_E2E_BUS") != "private":
        if shutil.which("dbus-run-session") is None:
            print("SKIPPED: needs dbus-run-session (Debian package dbus); run scripts/deps test")
            sys.exit(SKIP)
        root = tempfile.mkdtemp(prefix="corvale-e2e-bus-")
        runtime_dir = os.path.join(root, "runtime")
        os.mkdir(runtime_dir, 0o700)
        env = dict(session_environment(root, runtime_dir), CORVALE_E2E_BUS="private")
        try:
            code = subprocess.call(["dbus-run-session", "--", sys.executable] + sys.argv, env=env)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        sys.exit(code)
    # Keeps the warning filters above (by default the runner resets them).
    program = unittest.main(verbosity=2, warnings=False, exit=False)
    stop_portal()
    sys.exit(not program.result.wasSuccessful())


PORTAL_SERVICES = ("org.freedesktop.portal.", "org.freedesktop.impl.portal.")


def stop_portal(address=None):
    """Ends the desktop portal's services on the session bus (by default the
    script's own) and waits until they have.

    A Qt program's first requests start the portal there, and the portal starts
    its document service, which mounts a file system in the bus's runtime
    directory: ended before the bus is, it leaves nothing running or mounted.
    """
    stop_bus_services(PORTAL_SERVICES, address)


def stop_bus_services(prefixes, address=None):
    """Ends the services on the session bus (by default the script's own) whose
    names start with one of `prefixes`, and waits until they have."""
    from gi.repository import Gio, GLib
    bus = Gio.DBusConnection.new_for_address_sync(
        address or os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)

    def ask(method, *args):
        return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             method, GLib.Variant("(s)", args) if args else None, None,
                             Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
    pids = set()
    try:
        for name in ask("ListNames"):
            if name.startswith(prefixes):
                try:
                    pids.add(ask("GetConnectionUnixProcessID", name))
                except GLib.Error:
                    pass  # gone meanwhile
    finally:
        bus.close_sync(None)
    # Where each would have mounted the document portal's file system, read while
    # they run: the runtime folder of its environment.
    documents = {os.path.join(folder, "doc") for folder in map(_runtime_folder, pids) if folder}
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    try:
        wait_for(lambda: not any(_running(pid) for pid in pids), "the services to end", timeout=10)
        return
    except AssertionError:
        pass
    # A service that has not ended when asked: on a loaded machine the document
    # portal, between its file system and the bus, now and then stays asleep. It
    # is killed, and its file system taken away, which it would have done itself.
    left = ["%d %s" % (pid, _described(pid)) for pid in sorted(pids) if _running(pid)]
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for mount in documents:
        if os.path.ismount(mount):
            subprocess.run(["fusermount3", "-u", "-z", mount], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=False)
    try:
        wait_for(lambda: not any(_running(pid) for pid in pids), "the services to end once killed")
    except AssertionError as error:
        raise AssertionError("%s: %s did not end when asked, %s not when killed" % (
            error, ", ".join(left), ", ".join(
                "%d %s" % (pid, _described(pid)) for pid in sorted(pids) if _running(pid)))) from None
    print("%s did not end when asked, and was killed" % ", ".join(left), file=sys.stderr)


def _runtime_folder(pid):
    """The XDG_RUNTIME_DIR of a running process's environment, or None."""
    try:
        with open("/proc/%d/environ" % pid, "rb") as environ:
            for entry in environ.read().split(b"\0"):
                if entry.startswith(b"XDG_RUNTIME_DIR="):
                    return os.fsdecode(entry.partition(b"=")[2])
    except OSError:
        pass
    return None


def _described(pid):
    """A process's command and state, as /proc says them."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            name, _, rest = stat.read().rpartition(")")
        return "(%s) in state %s" % (name.partition("(")[2], rest.split()[0])
    except OSError:
        return "(gone)"


def _running(pid):
    # A service that has ended but waits for a parent to collect it (the bus's
    # helper may have left it to init) holds nothing any more.
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rpartition(")")[2].split()[0] != "Z"
    except OSError:
        return False
