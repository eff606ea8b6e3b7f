"""What a real screen reader says while a person uses the page: Orca, Debian's
screen reader, runs on the session's display and accessibility bus, and every
utterance that it would speak is read back from its debug log.

Orca runs as installed, with its default settings but for its outputs: no speech
server (there is no sound device) and no braille. It still logs each utterance as a
line `SPEECH OUTPUT: '...'`. What it says differs from release to release, and each
is held to its own words (SPEECH, by the major version that `orca --version` gives). Keys are echoed as they are by default: the echo is part
of what Orca does with a key, before the focus that the key moved is presented (Orca
48 looks for the focused control while it echoes), so a test without it would hear
what no user hears. The echo itself is told apart and left out of what a step says.

The program under test is CORVALE_DEMO, as for every script here.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import tty

import harness
from harness import HINT, LINE, TOOLTIP, TOP_BAR_TITLE, WINDOW_TITLE, wait_for
from session_home import make_home

harness.skip_unless("Xvfb", "xdotool", "orca", modules=("pyatspi",))

# How long an utterance may take to show in the log once its cause is on the bus; it
# is there within a fraction of a second, so this runs out only when it never comes.
SPEECH_TIMEOUT = 10.0

# What Orca says, step by step, as regular expressions over a step's utterances
# joined by spaces. Each step must say exactly this: a stale, repeated or misleading
# utterance fails the step that it lands in.
#
# Each release of Orca words the page in its own way, and each is held to what a
# user of that release hears: the words by Orca's major version, as `orca --version`
# gives it. An Orca that is not in the table fails the tests at the start, naming
# its version: someone listens to it and writes its words down here. Orca 43 (Debian
# 12) says each role after the name (the field's before its hint), Orca 48 (Debian
# 13) the window's role without a stop and the title's not at all, Orca 51 (testing)
# no role for the window either, no stop after a control, and the window as a line
# of flat review of its own.
SPEECH = {
    43: {
        "window": r"{window} frame\.",
        "title": r"{title} label\.",
        "field": r"text\. {hint}\.",
        "button": r"{tooltip} push button\.",
        # Before Qt 6.8 the count rides on the focused object's description: Orca 43
        # says the button's after its name, and reads the title's only now and then.
        "button with count": r"{tooltip} push button\. {count}\.",
        "where am I on the button with count": r"{tooltip} push button {count}\.",
        "title with count": r"{title} label\.(?: {count}\.)?",
        # Where-am-I on the title names the bar that holds it (Orca 48 and 51 do not).
        "where am I on the title": r"tool bar {title} label\.",
        "where am I on the title with count": r"tool bar {title} label\.(?: {count}\.)?",
        # The focus reaches the field with text in it, or with its text all selected;
        # a Tab that selects it is said first; the focus leaves with it selected.
        "field with text": r"text\. {text}\. {hint}\.",
        "field with text selected": r"text\. {text} selected\. {hint}\.",
        "selected by a Tab": r"{text} selected",
        "selection left": r"Text unselected\.",
        # Typed over the text that a Tab selected.
        "selection replaced": r"Selection deleted\.",
        # Another program's window as it gets the focus.
        "another window": r"{name} frame\.",
        # Flat review starts on the word where the focus is; its lines from the top,
        # one a line here.
        "flat review": r"Entering flat review\. {word}",
        "flat review lines": "{title}\n{line}\n{count}\n{field}\n{tooltip}",
        "flat review ends": r"Leaving flat review\.",
    },
    48: {
        "window": r"{window} frame",
        "title": r"{title}",
        # Orca 48 says the hint as the field's name, and again (as its description)
        # now and then: a thread of its own clears its generator's cache every 2 s,
        # and one that lands while the field is being said takes away that the hint
        # was said already. Its users hear it so; Orca 51's clearing does the same.
        "field": r"{hint} text\.(?: {hint}\.)?",
        "button": r"{tooltip} button\.",
        "where am I on the title": r"{title}",
        "field with text": r"{hint} text\. {text}\.(?: {hint}\.)?",
        "field with text selected": r"{hint} text\. {text} selected\.(?: {hint}\.)?",
        "selected by a Tab": r"",
        "selection left": r"",
        "selection replaced": r"Text unselected\.",
        "another window": r"{name} frame",
        "flat review": r"Entering flat review\. {word}",
        "flat review lines": "{title}\n{line}\n{count}\n{field}\n{tooltip}",
        "flat review ends": r"Leaving flat review\.",
    },
    51: {
        # Orca 51 says the window's role only where it says the window on its own,
        # when the focused control's own news has not come with the window's: on a
        # return from another window, now and then.
        "window": r"{window}(?: frame)?",
        "title": r"{title}",
        "field": r"{hint} text(?: {hint})?",
        "button": r"{tooltip} button",
        "where am I on the title": r"{title}",
        "field with text": r"{hint} text {text}(?: {hint})?",
        "field with text selected": r"{hint} text {text} selected(?: {hint})?",
        "selected by a Tab": r"",
        "selection left": r"",
        "selection replaced": r"Text unselected\.",
        "another window": r"{name} frame",
        "flat review": r"Entering flat review\. {word}",
        # The window is a line of its own, above the page's.
        "flat review lines": "{window}\n{title}\n{line}\n{count}\n{field}\n{tooltip}",
        "flat review ends": r"Leaving flat review\.",
    },
}


def orca_version():
    """Orca's major version: `orca --version` says "43.1" on Debian 12 and "Orca
    version 51.1, AT-SPI2 version: 2.62.1" later."""
    said = subprocess.run(["orca", "--version"], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=harness.TIMEOUT).stdout
    match = re.search(r"(\d+)\.\d+", said)
    if match is None:
        raise AssertionError("orca --version said %r, not a version" % said)
    return int(match.group(1))


class Speech:
    """What this Orca says, from the table above: `said("field with text", text=...)`
    fills in the page's names and the values given; `said.field` is
    `said("field")` (an underscore for each space)."""

    def __init__(self, version):
        if version not in SPEECH:
            raise AssertionError("Orca %d: what it says is not written down in test_orca.SPEECH "
                                 "(known: %s)" % (version, ", ".join(map(str, sorted(SPEECH)))))
        self.version = version
        self._words = SPEECH[version]

    def __call__(self, key, **values):
        if key not in self._words:
            raise AssertionError("Orca %d: what it says for %r is not written down in "
                                 "test_orca.SPEECH" % (self.version, key))
        names = dict(window=WINDOW_TITLE, title=TOP_BAR_TITLE, line=LINE, hint=HINT, tooltip=TOOLTIP,
                     **values)
        return self._words[key].format(**{name: re.escape(str(value)) for name, value in names.items()})

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return self(name.replace("_", " "))

    @property
    def start(self):
        """As the window gets the focus: its name, then the page's title, where the
        focus rests until the user moves it."""
        return self.window + " " + self.title


# Orca's settings for a test run: its defaults but for its outputs, as said above.
# With no speech server, each utterance is only logged. Orca 43 and 48 read them from
# the file that their preferences dialog writes (user-settings.conf in the
# --user-prefs folder). Orca 51 ignores that option and keeps its settings in
# GSettings, here a key file of the Orca's own (ORCA_GSETTINGS): braille off. It
# takes no speech server from its settings (it logs no utterance with speech off, and
# falls back to Speech Dispatcher from any other), so the test gives Speech
# Dispatcher's client a server command that starts none (SPEECHD_CMD): the client
# finds no server, and Orca logs each utterance as it would speak it.
ORCA_SETTINGS = {
    "general": {"speechServerFactory": "", "enableBraille": False},
    "profiles": {"default": {"profile": ["Default", "default"]}},
    "pronunciations": {},
    "keybindings": {},
}
ORCA_GSETTINGS = """[org/gnome/orca/default/braille]
enabled=false
"""

# Runs the installed orca command as it is, but for one thing that no option of
# Orca's changes: it neither looks for another Orca of this user nor can be found by
# one. People's test runs share machines, and Orca refuses to start next to another
# Orca of the same user (or with --replace kills it), although each run here has a
# display and buses of its own. Orca 51 renamed the two functions (set_process_name,
# other_orcas); a command that has neither name of one of them stops the test.
ORCA_LAUNCHER = r"""
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("orca_command", sys.argv[1])
command = importlib.util.module_from_spec(importlib.util.spec_from_loader("orca_command", loader))
loader.exec_module(command)
for names, stand_in in ((("setProcessName", "set_process_name"), lambda name: True),
                        (("otherOrcas", "other_orcas"), lambda: [])):
    found = [name for name in names if hasattr(command, name)]
    if not found:
        sys.exit("the orca command has no function named %s" % " or ".join(names))
    for name in found:
        setattr(command, name, stand_in)
sys.argv = ["orca"] + sys.argv[2:]
sys.exit(command.main())
"""

# Orca 43 logs "SPEECH OUTPUT: 'text'" (with " voice=..." for another voice, or the
# voices as "[{...}]" for flat review), Orca 48 adds the voice as " {...}", Orca 51 as
# "{...}", over several lines where it names a voice's family.
SPEECH_LINE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\S+)?(?: ?\[?\{.*)?$")
# Orca logs this just before it echoes a key; the next utterance is the key's name.
# Orca 51 says it otherwise ("Echoing action keyboard event: True.").
KEY_ECHO = re.compile(r"Presenting keyboard event|TYPING ECHO PRESENTER: Echoing .*: True")


class Orca:
    """Orca on the session's display and bus, and what it has said so far."""

    def __init__(self, session):
        self.session = session
        self.root = tempfile.mkdtemp(prefix="orca-", dir=session.root)
        self.log_path = os.path.join(self.root, "debug.log")
        prefs = os.path.join(self.root, "prefs")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "user-settings.conf"), "w") as settings:
            json.dump(ORCA_SETTINGS, settings)
        # A home of its own, and its GSettings in a key file there: each start is
        # Orca as installed, whatever an earlier one stored.
        home = make_home(self.root)
        keyfile = os.path.join(home["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(keyfile)
        with open(os.path.join(keyfile, "keyfile"), "w") as out:
            out.write(ORCA_GSETTINGS)
        env = dict(session.env, GSETTINGS_BACKEND="keyfile", SPEECHD_CMD="/bin/false", **home)
        self.output_path = os.path.join(self.root, "orca.out")
        self.output = open(self.output_path, "w")
        # Orca writes its debug log (--debug-file) through Python's buffered file: on a
        # terminal a line at a time, elsewhere in blocks that may hold the last
        # utterance back for good. So the log goes to a terminal of the test's own,
        # and a thread copies it to debug.log as it comes.
        self._terminal, terminal = os.openpty()
        tty.setraw(terminal)
        self._log_file = open(self.log_path, "w")
        self._lock = threading.Lock()
        self._text = ""
        self._copier = threading.Thread(target=self._copy_log, daemon=True)
        self._copier.start()
        self.process = session._spawn(
            [sys.executable, "-c", ORCA_LAUNCHER, shutil.which("orca"),
             "--debug-file", os.ttyname(terminal), "--user-prefs", prefs],
            env=env, stdout=self.output, stderr=subprocess.STDOUT)
        self._terminal_end = terminal  # kept open: the log's terminal outlives Orca's use of it
        self._read_up_to = 0
        self._pending = ""
        self._echo_next = False
        self.spoken = []  # what Orca said, but for the echo of keys
        self.echoes = []  # the names of the keys that it echoed
        try:
            self.wait_for("Screen reader on\\.", 0, "Orca to start", timeout=harness.TIMEOUT)
        except AssertionError as error:
            with open(self.output_path, errors="replace") as output, self._lock:
                said = output.read()[-3000:], self._text[-3000:]
            # Gone, so that the next test's Orca can take the bus's name for Orca.
            self.close()
            raise AssertionError("%s\nOrca's output:\n%s\nthe end of its debug log:\n%s" % (
                (error,) + said)) from None

    def _copy_log(self):
        while True:
            try:
                chunk = os.read(self._terminal, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                return
            text = chunk.decode(errors="replace")
            with self._lock:
                self._text += text
                self._log_file.write(text)
                self._log_file.flush()

    def read(self):
        """Every utterance so far, in order."""
        if self.process.poll() is not None:
            with open(self.output_path, errors="replace") as output:
                raise AssertionError("orca exited with %s:\n%s" % (self.process.returncode, output.read()[-3000:]))
        with self._lock:
            self._pending += self._text[self._read_up_to:]
            self._read_up_to = len(self._text)
        *lines, self._pending = self._pending.split("\n")
        for line in lines:
            if KEY_ECHO.search(line):
                self._echo_next = True
                continue
            match = SPEECH_LINE.search(line.rstrip("\r"))
            if match:
                if self._echo_next:
                    self.echoes.append(match.group(1).strip())
                else:
                    self.spoken.append(match.group(1))
                self._echo_next = False
        return self.spoken

    def keep_log(self, name):
        """A copy of the debug log among the test artifacts; its path."""
        path = os.path.join(harness.artifacts_dir(), name + ".orca.log")
        shutil.copyfile(self.log_path, path)
        return path

    def close(self):
        """Ends Orca, then takes the log's last lines and closes its terminal."""
        self.session._stop(self.process)
        if self.process in self.session._processes:
            self.session._processes.remove(self.process)
        self.output.close()
        os.close(self._terminal_end)  # the copier reads the rest, then the end
        self._copier.join(timeout=5)
        os.close(self._terminal)
        self._log_file.close()

    def log_length(self):
        with self._lock:
            return len(self._text)

    def log_since(self, start):
        """Orca's debug log from `start` (a log_length()) on."""
        with self._lock:
            return self._text[start:]

    def said_since(self, start):
        return " ".join(self.read()[start:])

    def wait_for(self, expected, start, what, timeout=SPEECH_TIMEOUT):
        try:
            wait_for(lambda: re.fullmatch(expected, self.said_since(start)), what, timeout=timeout)
        except AssertionError:
            raise AssertionError("%s: Orca said %r, expected /%s/" % (
                what, self.read()[start:], expected)) from None


class OrcaTestCase(harness.ProgramTestCase):
    """A fresh Orca and a freshly started program for each test, and steps that check
    what Orca says for each thing that the test does."""

    @classmethod
    def setUpClass(cls):
        cls.said = Speech(orca_version())
        super().setUpClass()
        # The program's bridge to the bus starts because Orca asks for it, as on a
        # user's desktop, not because the test tells it to.
        cls.session.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        # Every description change on the bus, as any client hears (and caches) it.
        cls.description_changes = []
        cls.bus.pyatspi.Registry.registerEventListener(
            lambda event: cls.description_changes.append((event.source, event.any_data)),
            "object:property-change:accessible-description")

    def setUp(self):
        # An Orca of its own for each start of the program. Orca 48 remembers objects
        # of a program that has ended as dead by their Python object's hash, for up to a
        # minute; a new program's object that gets the same hash is then taken for dead,
        # and its first focus is not spoken. Users rarely restart a program within the
        # minute; the tests do it for each test.
        self.orca = Orca(self.session)
        self.addCleanup(self.orca.close)
        super().setUp()
        self.pyatspi = self.bus.pyatspi
        # How the program announces a new count depends on the Qt it is built with:
        # Qt's announcement event from 6.8 on, else the focused object's description.
        application = self.bus.application(self.app.pid)
        version = tuple(int(part) for part in application.get_toolkit_version().split(".")[:2])
        self.announcement_event = version >= (6, 8)
        self.bus.pump()
        del self.description_changes[:]
        self.steps = []

    def tearDown(self):
        # Why no value was announced, when the program knows.
        self.assertNotIn("live values are not announced", self.session.app_output())

    def step(self, what, action, expected):
        """Does `action` and waits until Orca has said exactly `expected` for it."""
        start = len(self.orca.read())
        action()
        self.steps.append((what, start))
        try:
            self.orca.wait_for(expected, start, what)
            print("  %s: Orca said %r" % (what, self.orca.read()[start:]))
        except AssertionError as error:
            spoken = self.orca.read()
            story = ["  %s: %r" % (step, spoken[begin:end]) for (step, begin), (_, end)
                     in zip(self.steps, self.steps[1:] + [(None, len(spoken))])]
            log = self.orca.keep_log(self.id().split(".")[-1])
            raise AssertionError("%s\nwhat Orca said at each step:\n%s\nOrca's debug log: %s" % (
                error, "\n".join(story), log)) from None

    def press(self, *keys):
        return lambda: self.session.key(*keys)

    def press_through_bus(self):
        action = self.page.button.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        action.doAction(names.index("Press"))

    def assert_description(self, node, expected):
        """`node` reports `expected` as its description, and the last change announced
        for it said so too: what clients cached from the announcements is the truth."""
        self.assertEqual(self.bus.fresh(node).description, expected)

        def announced():
            for source, data in self.description_changes:
                self.assertIsInstance(data, str, "a description change carried no text: %r" % data)
            return [data for source, data in self.description_changes if source == node]

        try:
            wait_for(lambda: announced()[-1:] in ([], [expected]), "the announced description",
                     pump=self.bus.pump, timeout=SPEECH_TIMEOUT)
        except AssertionError:
            self.fail("%s's description is %r, but its changes announced %r" % (
                node.getRoleName(), expected, announced()))

    def assert_nothing_renamed(self):
        self.assertEqual(self.bus.fresh(self.window).name, WINDOW_TITLE)
        self.assertEqual(self.bus.fresh(self.page.button).name, TOOLTIP)
        self.assertEqual(self.page.field_text(), "")



class ScreenReaderUser(OrcaTestCase):
    def test_keyboard_user_hears_each_control_and_each_new_count(self):
        self.step("the window gets the focus", self.session.focus_window, self.said.start)
        self.step("Tab into the field", self.press("Tab"), self.said.field)
        self.step("Tab to the button", self.press("Tab"), self.said.button)
        self.step("Space on the button", self.press("space"), r"1")
        self.assert_description(self.page.button, TOOLTIP if self.announcement_event else "1")
        self.step("Return on the button", self.press("Return"), r"2")
        self.page.wait_count(2)
        self.assert_nothing_renamed()
        # Neither the field nor the button repeats an old count later.
        self.step("Shift+Tab back to the field", self.press("shift+Tab"), self.said.field)
        self.step("Tab to the button again", self.press("Tab"), self.said.button)
        self.assert_description(self.page.button, TOOLTIP)
        self.assert_description(self.page.field, HINT)

    def test_presses_with_no_control_focused_are_heard(self):
        self.step("the window gets the focus", self.session.focus_window, self.said.start)
        self.step("a click on the button", lambda: self.click(self.page.button), r"1")
        # Before Qt 6.8 the count is the description of what has the focus: the title.
        self.assert_description(self.page.title, "" if self.announcement_event else "1")
        self.assert_description(self.window, "")
        self.step("the button's Press action on the bus", self.press_through_bus, r"2")
        self.page.wait_count(2)
        # Quick clicks: each new count at most once and in order, the last one surely.
        self.step("three quick clicks", lambda: self.click(self.page.button, times=3), r"(3 )?(4 )?5")
        self.page.wait_count(5)
        self.assert_nothing_renamed()
        # The title holds the count only while it holds the focus.
        self.step("Tab into the field", self.press("Tab"), self.said.field)
        self.assert_description(self.page.title, "")
        self.assert_description(self.page.button, TOOLTIP)

    def test_a_click_while_typing_leaves_the_field_as_it_is(self):
        """The focus stays in the field, and the field still reads as itself: its
        description is what it is for. With Qt's announcement event the new count is
        heard all the same; where the count would have to take the place of the field's
        description, nothing is said for it."""
        self.step("the window gets the focus", self.session.focus_window, self.said.start)
        self.step("Tab into the field", self.press("Tab"), self.said.field)
        before_click = len(self.orca.read())
        if self.announcement_event:
            self.step("a click while typing", lambda: self.click(self.page.button), r"1")
            self.step("Return in the field", self.press("Return"), r"")
            self.step("a second click", lambda: self.click(self.page.button), r"2")
        else:
            self.click(self.page.button)
            self.page.wait_count(1)
        self.assertIn(self.pyatspi.STATE_FOCUSED, self.bus.states(self.page.field))
        self.assert_description(self.page.field, HINT)
        self.step("Shift+Tab to the button", self.press("shift+Tab"), self.said.button)
        if not self.announcement_event:
            self.assertEqual(self.orca.read()[before_click:self.steps[-1][1]], [],
                             "something was said for a click while the field had the focus")
        self.assert_nothing_renamed()


if __name__ == "__main__":
    harness.main()
