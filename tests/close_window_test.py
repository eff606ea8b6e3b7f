#!/usr/bin/env python3
"""The built program, closed the way a person closes a window.

Starts corvale-demo on a private X server, waits until its window is on screen,
then closes it, and expects the process to end by itself with exit status 0 and
nothing on standard error (under the sanitizer build that includes the leak
check at exit). Each way of closing starts the program anew:

- the WM_DELETE_WINDOW message of the WM_PROTOCOLS convention, what a title
  bar's close button sends. Debian's xdotool can only destroy a window
  (windowclose), which would not ask the program; so the message is sent with
  libX11 through ctypes, which needs nothing beyond the X library that Qt
  already depends on;
- the desktop's keys, real key presses through xdotool: Ctrl+Q with the window
  itself focused, and Ctrl+W after typing in the entry field.

Usage: close_window_test.py path/to/corvale-demo
"""

import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xserver import start_x_server

SKIP = 77
TIMEOUT = 30.0  # generous: the sanitizer build starts slowly on a busy machine


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class X:
    CLIENT_MESSAGE = 33
    IS_VIEWABLE = 2

    def __init__(self, display_name):
        self.lib = ctypes.cdll.LoadLibrary("libX11.so.6")
        lib = self.lib
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(XEvent)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = lib.XOpenDisplay(display_name.encode())
        if not self.display:
            fail("cannot open the private display " + display_name)
        self.root = lib.XDefaultRootWindow(self.display)

    def atom(self, name):
        return self.lib.XInternAtom(self.display, name.encode(), 0)

    def children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.lib.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self.lib.XFree(children)
        return found

    def cardinals(self, window, name):
        """A property of 32-bit items (CARDINAL, ATOM) as a list of ints."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        items, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = self.lib.XGetWindowProperty(
            self.display, window, self.atom(name), 0, 64, 0, 0,  # AnyPropertyType
            ctypes.byref(actual_type), ctypes.byref(actual_format), ctypes.byref(items),
            ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data:
            return []
        try:
            if actual_format.value != 32:
                return []
            # Xlib hands 32-bit items over as C longs.
            longs = ctypes.cast(data, ctypes.POINTER(ctypes.c_long))
            return [longs[i] for i in range(items.value)]
        finally:
            self.lib.XFree(data)

    def window_of(self, pid):
        """The top-level window that the process `pid` has put on screen."""
        for window in self.children(self.root):
            if pid in self.cardinals(window, "_NET_WM_PID"):
                return window
        return None

    def ask_to_close(self, window):
        event = XEvent()
        event.xclient.type = self.CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self.atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = self.atom("WM_DELETE_WINDOW")
        event.xclient.data[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.lib.XSync(self.display, 0)


def wait_for_window(x, program):
    deadline = time.monotonic() + TIMEOUT
    window = None
    while window is None and time.monotonic() < deadline and program.poll() is None:
        window = x.window_of(program.pid)
        time.sleep(0.05)
    if program.poll() is not None:
        out, err = program.communicate()
        fail("the program ended before it was asked to (status %d): %s"
             % (program.returncode, err.strip()))
    if window is None:
        fail("no window of the program appeared within %.0f s" % TIMEOUT)
    return window


def close_button(x, display, window):
    if x.atom("WM_DELETE_WINDOW") not in x.cardinals(window, "WM_PROTOCOLS"):
        fail("the window does not take part in WM_DELETE_WINDOW")
    x.ask_to_close(window)


def xdotool(display, *args):
    subprocess.run(["xdotool", *[str(arg) for arg in args]], check=True, timeout=TIMEOUT,
                   env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL)


def quit_key(x, display, window):
    # No window manager: give the window the keyboard as a manager would.
    xdotool(display, "windowfocus", "--sync", window)
    xdotool(display, "key", "ctrl+q")


def close_key_while_typing(x, display, window):
    xdotool(display, "windowfocus", "--sync", window)
    xdotool(display, "key", "--delay", 30, "Tab")  # into the entry field
    xdotool(display, "type", "--delay", 30, "typed")
    xdotool(display, "key", "ctrl+w")


def run_case(program_path, display, what, close):
    runtime = tempfile.mkdtemp(prefix="corvale-close-")
    program = None
    try:
        env = {k: v for k, v in os.environ.items()
               if k not in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY")}
        env.update(DISPLAY=display, XDG_RUNTIME_DIR=runtime)
        program = subprocess.Popen([program_path], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        x = X(display)
        window = wait_for_window(x, program)
        time.sleep(0.2)  # let the first frame land: closing a window still starting is another test
        if program.poll() is not None:
            fail("the program ended by itself (status %d)" % program.returncode)
        close(x, display, window)
        try:
            out, err = program.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            program.kill()
            out, err = program.communicate()
            fail("the program still runs %.0f s after %s" % (TIMEOUT, what))
        if program.returncode != 0:
            fail("exit status %d after %s; standard error:\n%s" % (program.returncode, what, err))
        if err.strip():
            fail("exit status 0 after %s, but standard error is not empty:\n%s" % (what, err))
        print("ok: the program exited with 0 after " + what)
    finally:
        if program is not None and program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(runtime, ignore_errors=True)


def main():
    if len(sys.argv) != 2 or not os.access(sys.argv[1], os.X_OK):
        fail("usage: close_window_test.py path/to/corvale-demo")
    if shutil.which("Xvfb") is None:
        print("SKIPPED: needs Xvfb (install it with: scripts/deps test)")
        sys.exit(SKIP)
    server, display = start_x_server()
    if server is None:
        fail("Xvfb did not start")
    try:
        run_case(sys.argv[1], display, "WM_DELETE_WINDOW (the close button)", close_button)
        if shutil.which("xdotool") is None:
            print("SKIPPED: the desktop's keys need xdotool (install it with: scripts/deps test)")
            sys.exit(SKIP)
        run_case(sys.argv[1], display, "Ctrl+Q", quit_key)
        run_case(sys.argv[1], display, "Ctrl+W with the focus in the field", close_key_while_typing)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
