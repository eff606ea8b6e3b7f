"""A private X server for the tests that start the real program: the one launcher
that the Python tests import and the shell tests run.

From Python: start_x_server() returns (process, ":N").
From a shell: python3 tests/xserver.py [--screen WxHxD] [-- ] COMMAND [ARG...]
runs COMMAND with DISPLAY set to a private Xvfb, in a session of its own (a home
and a runtime folder, none of the user's desktop: tests/session_home.py), stops the
server afterwards and exits with COMMAND's status (1 when Xvfb does not start).
"""

import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile

from session_home import session_environment

SCREEN = "1280x1024x24"
START_TIMEOUT = 30.0


def start_x_server(*extra_args, screen=SCREEN, timeout=START_TIMEOUT, **popen_args):
    """Starts Xvfb on a display number of its own choosing (-displayfd), so that
    tests running side by side never collide. `extra_args` go to Xvfb (-dpi 96),
    `popen_args` to subprocess.Popen (start_new_session=True).

    The server never resets (-noreset): by default Xvfb resets whenever its last
    client leaves, and a client that connects during the reset is turned away (a
    program that opens and closes a connection to check the display, then a test
    tool that connects, fail that way now and then). A root-window property set
    before the program starts stays there too.

    Returns (process, ":N"), or (None, None) when Xvfb did not start in time.
    """
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset", *extra_args],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            **popen_args)
    except OSError:
        os.close(read_end)
        os.close(write_end)
        return None, None
    os.close(write_end)
    answer = b""
    with os.fdopen(read_end, "rb", buffering=0) as pipe:
        while not answer.endswith(b"\n"):
            ready, _, _ = select.select([pipe], [], [], timeout)
            chunk = pipe.read(16) if ready else b""
            if not chunk:
                break
            answer += chunk
    number = answer.decode(errors="replace").strip()
    if not number.isdigit():
        stop_x_server(server)
        return None, None
    return server, ":" + number


def stop_x_server(server):
    if server is not None and server.poll() is None:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


def main(argv):
    parser = argparse.ArgumentParser(
        prog="xserver.py", description="Runs a command on a private Xvfb display.")
    parser.add_argument("--screen", default=SCREEN, help="WIDTHxHEIGHTxDEPTH (default %(default)s)")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="the command and its arguments")
    args = parser.parse_args(argv)
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    server, display = start_x_server(screen=args.screen)
    if server is None:
        print("xserver.py: Xvfb did not start", file=sys.stderr)
        return 1
    root = tempfile.mkdtemp(prefix="corvale-xserver-")
    try:
        runtime_dir = os.path.join(root, "runtime")
        os.mkdir(runtime_dir, 0o700)
        env = dict(session_environment(root, runtime_dir), DISPLAY=display)
        return subprocess.run(command, env=env).returncode
    finally:
        stop_x_server(server)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
