#!/usr/bin/env python3
"""The built program, closed the way a person closes a window.

Starts corvale-demo on a private X server, waits until its window is on screen,
then closes it, and expects the process to end by itself with exit status 0 and
nothing on standard error (under the sanitizer build that includes the leak
check at exit). Each way of closing starts the program anew:

- the WM_DELETE_WINDOW message of the WM_PROTOCOLS convention, what a title
  bar's close button sends. Debian's xdotool can only destroy a window
  (windowclose), which would not ask the program; so the message is sent with
  python3-xlib;
- the desktop's keys, real key presses through xdotool: Ctrl+Q with the window
  itself focused, and Ctrl+W after typing in the entry field.

Usage: close_window_test.py path/to/corvale-demo
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from session_home import session_environment
from xserver import start_x_server, stop_x_server

try:
    from Xlib import X as protocol, display as xdisplay, error as xerror
    from Xlib.protocol import event as xevent
except ImportError:  # reported with the skip code in main()
    protocol = None

SKIP = 77
TIMEOUT = 30.0  # generous: the sanitizer build starts slowly on a busy machine


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class X:
    """A connection to the private display, for what xdotool cannot do."""

    def __init__(self, display_name):
        try:
            self.display = xdisplay.Display(display_name)
        except (xerror.DisplayError, OSError) as problem:
            fail("cannot open the private display %s: %s" % (display_name, problem))
        self.root = self.display.screen().root

    def atom(self, name):
        return self.display.intern_atom(name)

    def cardinals(self, window, name):
        """A property of 32-bit items (CARDINAL, ATOM) as a list of ints."""
        try:
            value = window.get_full_property(self.atom(name), protocol.AnyPropertyType)
        except xerror.BadWindow:  # gone since the tree was read
            return []
        return list(value.value) if value is not None and value.format == 32 else []

    def window_of(self, pid):
        """The top-level window that the process `pid` has put on screen."""
        for window in self.root.query_tree().children:
            if pid in self.cardinals(window, "_NET_WM_PID"):
                return window
        return None

    def ask_to_close(self, window):
        message = xevent.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), protocol.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=protocol.NoEventMask)
        self.display.sync()

    def close(self):
        self.display.close()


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
    xdotool(display, "windowfocus", "--sync", window.id)
    xdotool(display, "key", "ctrl+q")


def close_key_while_typing(x, display, window):
    xdotool(display, "windowfocus", "--sync", window.id)
    xdotool(display, "key", "--delay", 30, "Tab")  # into the entry field
    xdotool(display, "type", "--delay", 30, "typed")
    xdotool(display, "key", "ctrl+w")


def run_case(x, program_path, display, what, close):
    root = tempfile.mkdtemp(prefix="corvale-close-")
    program = None
    try:
        runtime = os.path.join(root, "runtime")
        os.mkdir(runtime, 0o700)
        # A session of the case's own: a home, and nothing of the desktop of whoever
        # runs the test.
        env = dict(session_environment(root, runtime), DISPLAY=display)
        program = subprocess.Popen([program_path], env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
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
        shutil.rmtree(root, ignore_errors=True)


def main():
    if len(sys.argv) != 2 or not os.access(sys.argv[1], os.X_OK):
        fail("usage: close_window_test.py path/to/corvale-demo")
    if shutil.which("Xvfb") is None:
        print("SKIPPED: needs Xvfb (install it with: scripts/deps test)")
        sys.exit(SKIP)
    if protocol is None:
        print("SKIPPED: needs python3-xlib (install it with: scripts/deps test)")
        sys.exit(SKIP)
    server, display = start_x_server()
    if server is None:
        fail("Xvfb did not start")
    x = X(display)  # one connection serves all the cases
    try:
        run_case(x, sys.argv[1], display, "WM_DELETE_WINDOW (the close button)", close_button)
        if shutil.which("xdotool") is None:
            print("SKIPPED: the desktop's keys need xdotool (install it with: scripts/deps test)")
            sys.exit(SKIP)
        run_case(x, sys.argv[1], display, "Ctrl+Q", quit_key)
        run_case(x, sys.argv[1], display, "Ctrl+W with the focus in the field", close_key_while_typing)
    finally:
        x.close()
        stop_x_server(server)


if __name__ == "__main__":
    main()
