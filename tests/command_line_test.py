#!/usr/bin/env python3
"""corvale-demo's command line, as a user of any Linux program relies on it.

Each case runs the built program with a command line and checks its exit status,
what it prints on stdout and stderr, and whether a window appears:

- --help and --version answer on stdout and exit 0 with no window, with no
  display at all and with one that could be opened;
- a mistake (an unknown option, a stray word, a missing value) is one line on
  stderr that names it and points at --help, and exit status 2, with no window;
- Qt's own options are honoured by the start-up: -display :N with no DISPLAY
  opens the window on :N, -platform offscreen with no display runs;
- the Qt options that --help offers for the window do what it says:
  -qwindowtitle titles the window, -qwindowgeometry places and sizes it;
- the manual page lists exactly the options that --help lists.

Usage: command_line_test.py path/to/corvale-demo VERSION path/to/corvale-demo.1
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from xserver import start_x_server, stop_x_server

SKIP = 77
TIMEOUT = 30.0  # generous: the sanitizer build starts slowly on a busy machine

failures = []


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message)
    if not condition:
        failures.append(message)


def environment(runtime, **settings):
    """A fresh login's environment with no display, plus `settings`."""
    env = {"XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8",
           "HOME": os.environ.get("HOME", "/tmp"), "PATH": os.environ.get("PATH", "/usr/bin")}
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    env.update(settings)
    return env


def run(program, args, env):
    """Runs to the end: (exit status, stdout, stderr), or None when it did not end
    by itself, which a program with a window on screen never does."""
    try:
        done = subprocess.run([program, *args], env=env, capture_output=True, text=True,
                              timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None
    return done.returncode, done.stdout, done.stderr


def answers(program, runtime, display, args, status, stdout_pattern, stderr_pattern):
    """One row: with no display, and with a display that a window could open on."""
    for where, env in (("no display", environment(runtime)),
                       ("a display", environment(runtime, DISPLAY=display))):
        what = "%s with %s" % (" ".join(args) or "(nothing)", where)
        result = run(program, args, env)
        if result is None:
            check(False, "%s: still running after %d s (a window?)" % (what, TIMEOUT))
            continue
        code, out, err = result
        check(code == status, "%s: exit status %d (wanted %d)" % (what, code, status))
        check(re.fullmatch(stdout_pattern, out, re.S) is not None,
              "%s: stdout %r" % (what, out[:200]))
        check(re.fullmatch(stderr_pattern, err, re.S) is not None,
              "%s: stderr %r" % (what, err[:200]))


def mistake(*words):
    """stderr for a mistake: one line naming `words` and pointing at --help."""
    named = "".join(".*" + re.escape(word) for word in words)
    return r"corvale-demo: [^\n]*%s[^\n]*see 'corvale-demo --help'\n" % named


def opens_window_on(program, runtime, display):
    """-display :N with no DISPLAY: the window appears on :N."""
    process = subprocess.Popen([program, "-display", display], env=environment(runtime),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        shown = subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Corvale Demo$"],
            env={"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin")},
            stdout=subprocess.DEVNULL, timeout=TIMEOUT).returncode == 0
    except subprocess.TimeoutExpired:
        shown = False
    running = process.poll() is None
    process.kill()
    _, err = process.communicate()
    check(shown and running, "-display %s with no DISPLAY: the window opens on %s%s"
          % (display, display, "" if shown else " (stderr: %r)" % err[:300]))


def runs_offscreen(program, runtime):
    """-platform offscreen with no display: past the start-up's check, Qt loads its
    offscreen plugin and the program keeps running."""
    process = subprocess.Popen([program, "-platform", "offscreen"], env=environment(runtime),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    loaded = False
    deadline = time.monotonic() + TIMEOUT
    while process.poll() is None and time.monotonic() < deadline and not loaded:
        try:
            with open("/proc/%d/maps" % process.pid) as maps:
                loaded = "libqoffscreen.so" in maps.read()
        except OSError:
            pass
        if not loaded:
            time.sleep(0.05)
    running = process.poll() is None
    process.kill()
    _, err = process.communicate()
    check(loaded and running and "cannot open a window" not in err,
          "-platform offscreen with no display runs (stderr: %r)" % err[:300])


def window_options(program, runtime, display):
    """-qwindowtitle TITLE and -qwindowgeometry WxH+X+Y: the window shows TITLE, at that
    place and size (the private X server has no window manager to move it)."""
    title, (width, height, x, y) = "Another title", (400, 500, 30, 40)
    process = subprocess.Popen([program, "-qwindowtitle", title, "-qwindowgeometry",
                                "%dx%d+%d+%d" % (width, height, x, y)],
                               env=environment(runtime, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    xdotool = {"DISPLAY": display, "PATH": os.environ.get("PATH", "/usr/bin")}
    geometry = {}
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name",
                                "^%s$" % re.escape(title)], env=xdotool, capture_output=True,
                               text=True, timeout=TIMEOUT)
        window = found.stdout.split()[0] if found.returncode == 0 and found.stdout else None
        if window is not None:
            shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                   env=xdotool, capture_output=True, text=True, timeout=TIMEOUT)
            geometry = dict(line.split("=", 1) for line in shown.stdout.split())
    except subprocess.TimeoutExpired:
        window = None
    process.kill()
    _, err = process.communicate()
    check(window is not None, "-qwindowtitle '%s': the window is titled so (stderr: %r)"
          % (title, err[:300]))
    wanted = {"WIDTH": str(width), "HEIGHT": str(height), "X": str(x), "Y": str(y)}
    got = {key: geometry.get(key) for key in wanted}
    check(got == wanted, "-qwindowgeometry %dx%d+%d+%d: the window is there, at that size (%s)"
          % (width, height, x, y, got))


def option_names(text):
    """The long names of the options in a text: --help, -display, \\-display."""
    return set(re.findall(r"(?<![\w-])(?:\\?-){1,2}([a-z][a-z-]+)", text))


def manual_in_step(program, runtime, manual, version):
    result = run(program, ["--help"], environment(runtime))
    helped = set()
    for line in (result[1] if result else "").splitlines():
        match = re.match(r"\s+(-\S.*?)(?:\s{2,}|$)", line)
        if match:
            helped |= option_names(match.group(1))
    with open(manual) as page:
        source = page.read()
    section = re.search(r"^\.SH OPTIONS\n(.*?)(?=^\.SH )", source, re.S | re.M)
    listed = set()
    if section:
        for entry in re.findall(r"^\.TP\n(.*)$", section.group(1), re.M):
            listed |= option_names(entry)
    check(bool(helped) and helped == listed,
          "the manual page's OPTIONS list what --help lists (help: %s; manual: %s)"
          % (sorted(helped), sorted(listed)))
    header = re.search(r"^\.TH .*$", source, re.M)
    check(header is not None and '"corvale-demo %s"' % version in header.group(0),
          "the manual page is of version %s: %s" % (version, header and header.group(0)))


def main():
    if len(sys.argv) != 4 or not os.access(sys.argv[1], os.X_OK):
        print("FAIL: usage: command_line_test.py path/to/corvale-demo VERSION corvale-demo.1")
        sys.exit(1)
    missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: needs %s (install them with: scripts/deps test)" % ", ".join(missing))
        sys.exit(SKIP)
    program, version, manual = sys.argv[1:]

    server, display = start_x_server()
    if server is None:
        print("FAIL: Xvfb did not start")
        sys.exit(1)
    runtime = tempfile.mkdtemp(prefix="corvale-command-line-")
    try:
        usage = r"Usage: corvale-demo \[options\]\n.*--help.*--version.*-display.*-platform.*\n"
        for args in (["--help"], ["-h"], ["-platform", "offscreen", "--help"]):
            answers(program, runtime, display, args, 0, usage, "")
        for args in (["--version"], ["-v"]):
            answers(program, runtime, display, args, 0,
                    r"corvale-demo %s\n" % re.escape(version), "")
        for args, named in ((["--frobnicate"], ["'--frobnicate'"]),
                            (["-frobnicate"], ["'-frobnicate'"]),
                            (["-display", display, "--frobnicate"], ["'--frobnicate'"]),
                            (["stray"], ["'stray'"]),
                            (["-platform"], ["-platform"]),
                            (["--platform=offscreen"], ["--platform=offscreen"])):
            answers(program, runtime, display, args, 2, "", mistake(*named))
        opens_window_on(program, runtime, display)
        runs_offscreen(program, runtime)
        window_options(program, runtime, display)
        manual_in_step(program, runtime, manual, version)
    finally:
        stop_x_server(server)
        shutil.rmtree(runtime, ignore_errors=True)

    if failures:
        sys.exit(1)
    print("ok: the command line answers as a Linux program's does")


if __name__ == "__main__":
    main()
