"""A private X server for the tests that start the real program."""

import os
import subprocess


def start_x_server(*extra_args):
    """Starts Xvfb on a display of its own choosing.

    Returns (process, ":N"), or (None, None) when Xvfb did not start.
    """
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         *extra_args],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as answer:
        number = answer.readline().strip()
    if not number:
        server.kill()
        return None, None
    return server, ":" + number
