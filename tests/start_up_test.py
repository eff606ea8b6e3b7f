#!/usr/bin/env python3
"""What the built program starts with, and what it leaves alone.

Each case starts corvale-demo on its own private X server, in a given setting,
waits until its window is on screen, and checks what a user of that setting
relies on:

- no session bus and no assistive technology: no session bus is launched for the
  program (libdbus would otherwise start a dbus-launch and a dbus-daemon that
  outlive the window);
- an assistive technology's bus announced on the root window (AT_SPI_BUS), still
  with no session bus: Qt's own way to reach it is kept, which launches a bus;
- a GNOME desktop: the GTK 3 theme plugin is not loaded, unless the user names a
  theme in QT_QPA_PLATFORMTHEME, which is then honoured.

Usage: start_up_test.py path/to/corvale-demo
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from session_home import session_environment
from xserver import start_x_server, stop_x_server

SKIP = 77
TIMEOUT = 30.0  # generous: the sanitizer build starts slowly on a busy machine
GTK_THEME_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so"

failures = []


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message)
    if not condition:
        failures.append(message)


def bus_launchers_on(display, runtime):
    """The dbus-launch processes that serve `display` for the program started with
    the runtime folder `runtime`. A launcher has the environment of the program that
    started it; the runtime folder tells this case's program from any other's on a
    display of the same name (another X server's, in another root on this machine,
    whose processes /proc shows too)."""
    wanted = {("DISPLAY=%s" % display).encode(), ("XDG_RUNTIME_DIR=%s" % runtime).encode()}
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/comm" % pid) as comm:
                if comm.read().strip() != "dbus-launch":
                    continue
            with open("/proc/%s/environ" % pid, "rb") as environ:
                if wanted <= set(environ.read().split(b"\0")):
                    found.append(int(pid))
        except OSError:
            continue
    return found


def mapped_libraries(pid):
    with open("/proc/%d/maps" % pid) as maps:
        return {line.split()[-1] for line in maps if "/" in line}


def run_case(program, settings, root_property=None):
    """Starts the program in `settings` and returns, once its window is on screen,
    (the libraries it has loaded, the dbus-launch processes on its display)."""
    server, display = start_x_server()
    if server is None:
        print("FAIL: Xvfb did not start")
        sys.exit(1)
    root = tempfile.mkdtemp(prefix="corvale-start-up-")
    runtime = os.path.join(root, "runtime")
    os.mkdir(runtime, 0o700)
    process = None
    try:
        if root_property is not None:
            name, value = root_property
            subprocess.run(["xprop", "-display", display, "-root", "-f", name, "8s", "-set", name,
                            value], check=True)
        # A session of the case's own: a home, and nothing of the desktop of whoever
        # runs the test (its bus, its desktop, its theme) but what the case sets.
        env = dict(session_environment(root, runtime), DISPLAY=display)
        env.update(settings)
        process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        shown = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                str(process.pid)], env={"DISPLAY": display},
                               stdout=subprocess.DEVNULL, timeout=TIMEOUT).returncode == 0
        if not shown or process.poll() is not None:
            print("FAIL: the window never appeared")
            sys.exit(1)
        libraries = mapped_libraries(process.pid)
        launchers = bus_launchers_on(display, runtime)
        if not launchers and root_property is not None:
            # dbus-launch starts in parallel with the window; give it time to show.
            deadline = time.monotonic() + 5
            while not launchers and time.monotonic() < deadline:
                time.sleep(0.05)
                launchers = bus_launchers_on(display, runtime)
        return libraries, launchers
    finally:
        if process is not None:
            process.kill()
            process.wait()
        stop_x_server(server)  # an autolaunched bus ends with its X server...
        deadline = time.monotonic() + 5
        while bus_launchers_on(display, runtime) and time.monotonic() < deadline:
            time.sleep(0.05)  # ...and is gone before the display's number is used again
        shutil.rmtree(root, ignore_errors=True)


def main():
    if len(sys.argv) != 2 or not os.access(sys.argv[1], os.X_OK):
        print("FAIL: usage: start_up_test.py path/to/corvale-demo")
        sys.exit(1)
    missing = [tool for tool in ("Xvfb", "xdotool", "xprop", "dbus-launch")
               if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: needs %s (install them with: scripts/deps test)" % ", ".join(missing))
        sys.exit(SKIP)
    program = sys.argv[1]

    _, launchers = run_case(program, {})
    check(not launchers, "no session bus: none is launched for the program")

    _, launchers = run_case(program, {}, root_property=("AT_SPI_BUS", "unix:path=/nonexistent"))
    check(bool(launchers),
          "an assistive technology's bus on the root window: Qt's own way to it is kept")

    if not os.path.exists(GTK_THEME_PLUGIN):
        print("SKIPPED: the desktop theme cases need qt6-gtk-platformtheme")
    else:
        gnome = {"XDG_CURRENT_DESKTOP": "GNOME"}
        libraries, _ = run_case(program, gnome)
        check(not any("libgtk-3" in library for library in libraries),
              "GNOME desktop: the GTK 3 theme plugin is not loaded")
        libraries, _ = run_case(program, dict(gnome, QT_QPA_PLATFORMTHEME="gtk3"))
        check(any("libgtk-3" in library for library in libraries),
              "a theme named in QT_QPA_PLATFORMTHEME is loaded")

    if failures:
        sys.exit(1)
    print("ok: start-up leaves out what the page does not need and keeps what the user set")


if __name__ == "__main__":
    main()
