"""A home of its own for each session that a test makes.

Whoever runs the tests has settings of their own, and a desktop session that says
where they are: a GNOME user's in dconf's database ($XDG_CONFIG_HOME/dconf/user),
which dconf's service, the desktop portal, mutter and Orca read; a KDE user's in
kdeglobals; Qt's own under QtProject/ (its logging rules among them) and
fontconfig's under fontconfig/. A session of a test's own gives what it starts (the
program, a compositor, a session bus and what that bus starts) a home with its own
configuration, data, cache and state folders, a runtime folder, and none of the
variables of the user's desktop session: its display, its buses, its desktop, its
toolkits' settings. So no outcome depends on who runs the tests, and nothing a test
starts writes into anybody's home.

From Python: session_environment(root, runtime_dir) is the environment;
make_home(root) makes only the home.
From a shell: eval "$(python3 tests/session_home.py DIR)" unsets the desktop
session's variables and exports HOME and the XDG base folders under DIR (made),
and the locale.
"""

import os
import shlex
import sys

# The XDG base folders (freedesktop.org's Base Directory document) under a home, as
# their defaults place them.
BASE_FOLDERS = {
    "XDG_CONFIG_HOME": ".config",
    "XDG_DATA_HOME": os.path.join(".local", "share"),
    "XDG_CACHE_HOME": ".cache",
    "XDG_STATE_HOME": os.path.join(".local", "state"),
}

# What of an environment belongs to the user's desktop session: the display and the
# buses, the desktop, where its settings are looked for (XDG_CONFIG_DIRS, which
# Plasma points into the user's home too), the toolkits' and Qt's own settings, the
# input method and the language.
SESSION_PREFIXES = ("XDG_", "QT_", "WAYLAND_", "DBUS_", "AT_SPI_", "GTK_", "GDK_", "GIO_", "KDE",
                    "PLASMA_", "GNOME_", "FONTCONFIG_", "LC_")
SESSION_NAMES = ("DISPLAY", "XAUTHORITY", "DESKTOP_SESSION", "SESSION_MANAGER", "GSETTINGS_BACKEND",
                 "DCONF_PROFILE", "XMODIFIERS", "LANGUAGE", "LANG")


def of_the_users_session(name):
    return name in SESSION_NAMES or name.startswith(SESSION_PREFIXES)


def make_home(root):
    """HOME and the XDG base folders, made under `root`/home, as variables."""
    home = os.path.join(root, "home")
    variables = {"HOME": home}
    variables.update({name: os.path.join(home, path) for name, path in BASE_FOLDERS.items()})
    for path in variables.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    return variables


def session_environment(root, runtime_dir, base=None, keep=()):
    """`base` (by default this process's environment) without the user's desktop
    session, but for the names in `keep`; with a home under `root`, `runtime_dir`
    as its runtime folder and Unicode in the C locale."""
    base = os.environ if base is None else base
    env = {name: value for name, value in base.items()
           if name in keep or not of_the_users_session(name)}
    env.update(make_home(root), XDG_RUNTIME_DIR=runtime_dir, LANG="C.UTF-8")
    return env


def main(argv):
    if len(argv) != 1:
        print("usage: eval \"$(python3 tests/session_home.py DIR)\"", file=sys.stderr)
        return 2
    lines = ["unset %s" % name for name in sorted(os.environ) if of_the_users_session(name)]
    variables = dict(make_home(os.path.abspath(argv[0])), LANG="C.UTF-8")
    lines += ["export %s=%s" % (name, shlex.quote(value)) for name, value in variables.items()]
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
