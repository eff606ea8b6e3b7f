"""A screen-reader user in every order: what Orca says while a person uses the page
in random sequences of what people do, each with a fresh Orca and a fresh start of
the program, at a person's pace.

The oracle, over what Orca actually said (its debug log, as test_orca.py reads it):
every focus move speaks the newly focused control; every press speaks the new count
where the program can have it said (with Qt's announcement event, from Qt 6.8,
always; before that whenever the focus is not in the field); no count is spoken
twice, out of order or stale; nothing else is said. After each sequence Orca's flat
review reads the page's lines in order, and where-am-I names the focused control.

Each run prints its seed; CORVALE_SEED=<seed> replays it, and CORVALE_SEQUENCES
says how many sequences to run (seeds <seed>, <seed>+1, ...). The orders of the
first focus move after the window gets the focus are also run one by one.
"""

import os
import random
import re
import subprocess
import sys
import time

import harness
import test_orca
from harness import HINT, TOOLTIP, TOP_BAR_TITLE, wait_for

# Where the person goes with Alt+Tab: a window of another program that is on the
# accessibility bus, as the windows on a desktop are (one that is not leaves Orca
# without a window of its own to take for the active one, and it takes the page's
# back before the page's window says it is active again, which it then keeps quiet).
ELSEWHERE = "Elsewhere"

# How long a person leaves between two things that they do, and holds a key down.
PAUSE = 0.6
HOLD = 0.1
STEPS = int(os.environ.get("CORVALE_STEPS", "8"))
SEQUENCES = int(os.environ.get("CORVALE_SEQUENCES", "3"))

# What is typed: letters only, so that no number on the page or in Orca's speech
# comes from anything but the count.
WORDS = ("plain", "words", "kept")


class Model:
    """What the page should be in after each step: where the focus is ("title", the
    page's title, where it rests at start; "field" or "button"), the count, the
    field's text and whether it is all selected."""

    def __init__(self):
        self.focus = "title"
        self.count = 0
        self.text = ""
        # Tab or Shift+Tab into the field selects its text; a click into it, typing,
        # or the focus going to the button takes the selection away. Leaving the
        # window and coming back keeps it.
        self.selected = False
        # Before Qt 6.8: which object holds the count as its description ("nobody",
        # or the focus that held it when the count was announced).
        self.holder = "nobody"

    def next_focus(self, backwards):
        if self.focus == "title":
            return "button" if backwards else "field"
        return "field" if self.focus == "button" else "button"


class Session(test_orca.OrcaTestCase):
    """Steps of a person, each checked against what Orca said for it."""

    def setUp(self):
        super().setUp()
        self.model = Model()
        self.story = []

    def control_speech(self, control, where_am_i=False):
        """What Orca says when the focus reaches `control` (or where-am-I names it):
        its name and role, the field's text and whether it is selected, and the
        count where it rides on the control's description (before Qt 6.8)."""
        riding = self.model.holder == control
        if control == "button":
            if not riding:
                return self.said.button
            key = "where am I on the button with count" if where_am_i else "button with count"
            return self.said(key, count=self.model.count)
        if control == "title":
            if where_am_i:
                key = "where am I on the title with count" if riding else "where am I on the title"
                return self.said(key, count=self.model.count)
            return self.said("title with count", count=self.model.count) if riding else self.said.title
        if not self.model.text:
            return self.said.field
        if self.model.selected:
            return self.said("field with text selected", text=self.model.text)
        return self.said("field with text", text=self.model.text)

    def count_speech(self):
        """What Orca says for a press in the model's present state: the new count, or
        nothing where the program has no way to have it said."""
        if self.announcement_event or self.model.focus != "field":
            if not self.announcement_event:
                self.model.holder = self.model.focus
            return str(self.model.count)
        return ""

    def act(self, what, action, expected):
        """Does `action`, waits until Orca has said exactly `expected` (a regular
        expression over the step's utterances, joined by spaces), then leaves a
        person's pause, and checks that nothing more was said meanwhile."""
        start = len(self.orca.read())
        action()
        self.story.append((what, start))
        try:
            self.orca.wait_for(expected, start, what)
            time.sleep(PAUSE)
            said = self.orca.said_since(start)
            if not re.fullmatch(expected, said):
                raise AssertionError("%s: Orca said %r, expected /%s/" % (
                    what, self.orca.read()[start:], expected))
        except AssertionError as error:
            self.fail_with_story(error)
        print("  %s: Orca said %r" % (what, self.orca.read()[start:]))

    def fail_with_story(self, error):
        spoken = self.orca.read()
        story = ["  %s: %r" % (step, spoken[begin:end]) for (step, begin), (_, end)
                 in zip(self.story, self.story[1:] + [(None, len(spoken))])]
        log = self.orca.keep_log(self.id().split(".")[-1])
        raise AssertionError("%s\nwhat Orca said at each step:\n%s\nOrca's debug log: %s" % (
            error, "\n".join(story), log)) from None

    # ------------------------------------------------------- what people do ----

    def window_gets_focus(self):
        self.act("the window gets the focus", self.session.focus_window, self.window_speech())

    def window_speech(self):
        return self.said.window + " " + self.control_speech(self.model.focus)

    def move_focus(self, control, by_tab):
        """Moves the model's focus to `control`, by Tab or Shift+Tab or else by a
        click; what Orca says for the move."""
        leaving = ""
        if self.model.focus == "field" and self.model.selected and control != "field":
            leaving = self.said.selection_left
        if self.model.focus != control:
            self.model.holder = "nobody"
        self.model.focus = control
        self.model.selected = control == "field" and by_tab and bool(self.model.text)
        selecting = self.said("selected by a Tab", text=self.model.text) if self.model.selected else ""
        return " ".join(part for part in (leaving, selecting, self.control_speech(control)) if part)

    def tab(self, backwards=False):
        expected = self.move_focus(self.model.next_focus(backwards), by_tab=True)
        key = "shift+Tab" if backwards else "Tab"
        self.act(key, lambda: self.session.key(key), expected)

    def click_button(self):
        self.model.count += 1
        self.act("a click on the button", lambda: self.click(self.page.button), self.count_speech())
        self.page.wait_count(self.model.count)

    def click_field(self):
        self.act("a click into the field", lambda: self.click(self.page.field),
                 self.move_focus("field", by_tab=False))

    def key_on_button(self, key):
        self.model.count += 1
        self.act(key + " on the button", lambda: self.session.key(key), self.count_speech())
        self.page.wait_count(self.model.count)

    def press_through_bus(self):
        self.model.count += 1
        self.act("the button's Press action on the bus", super().press_through_bus,
                 self.count_speech())
        self.page.wait_count(self.model.count)

    def type_word(self, word):
        """Typing adds to the field's text, or takes the place of the text that a
        Tab selected, which Orca tells."""
        expected = ""
        if self.model.selected:
            self.model.text = ""
            self.model.selected = False
            expected = self.said.selection_replaced
        self.model.text += word
        self.act("typing %r" % word, lambda: self.session.type(word), expected)
        self.page.wait_field(self.model.text)

    def leave_and_come_back(self):
        """The person switches to another window with Alt+Tab, and back. The window
        manager (here the test: there is none) gives the keyboard to the window."""
        other = self.other_window()

        log_start = self.orca.log_length()

        def action():
            self.session.key("alt+Tab")
            self.session.xdotool("windowfocus", "--sync", other)
            wait_for(lambda: self.pyatspi.STATE_ACTIVE not in self.bus.states(self.window),
                     "the window to be no longer active")
            # A person stays away for a moment, long enough for Orca to have taken in
            # that the window went inactive.
            wait_for(lambda: re.search(r"OBJECT EVENT:? window:deactivate",
                                       self.orca.log_since(log_start), re.IGNORECASE),
                     "Orca to hear that the window went inactive")
            time.sleep(PAUSE)
            self.session.key("alt+Tab")
            self.session.focus_window()
        self.act("Alt+Tab to another window and back", action,
                 self.said("another window", name=ELSEWHERE) + " " + self.window_speech())

    def other_window(self):
        """Another program's window, away from the page's (elsewhere(), below)."""
        if getattr(self, "_other", None) is None:
            process = self.session._spawn([sys.executable, os.path.abspath(__file__), "elsewhere"],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(self.session._stop, process)
            self._other = wait_for(lambda: self.session.x(
                "xdotool", "search", "--onlyvisible", "--pid", str(process.pid), check=False).split(),
                "another window to show")[0]
        return self._other

    def random_step(self, rng):
        choices = [
            ("Tab", self.tab),
            ("Shift+Tab", lambda: self.tab(backwards=True)),
            ("click on the button", self.click_button),
            ("Press action", self.press_through_bus),
            ("leave and come back", self.leave_and_come_back),
        ]
        if self.model.focus != "field":
            choices.append(("click into the field", self.click_field))
        if self.model.focus == "button":
            choices += [("Space", lambda: self.key_on_button("space")),
                        ("Return", lambda: self.key_on_button("Return"))]
        if self.model.focus == "field":
            choices.append(("type", lambda: self.type_word(rng.choice(WORDS))))
        _, step = rng.choice(choices)
        step()

    # ----------------------------------------------------------- the review ----

    def review(self):
        """Orca's flat review reads the window's lines in order, from the focused
        control's up to the top and down to the bottom, and where-am-I names the
        focused control. Orca's keys on the desktop layout, none with a modifier:
        KP_Subtract enters and leaves flat review, KP_Home goes to the line above,
        KP_Page_Up to the line below, KP_Enter is where-am-I."""
        if self.model.focus == "field":
            # Orca 43 does not always get the key in time to keep it from the field,
            # where KP_Subtract types a "-".
            self.tab()
        # The keypad's minus by its key, which is what a person presses; Orca's keys
        # held as long as a person holds them.
        minus = str(self.session.keycode("KP_Subtract"))

        def press(key):
            return lambda: self.session.key(key, hold=HOLD)
        self.act("KP_Subtract: flat review", press(minus),
                 self.said("flat review", word=self.flat_review_start()))
        lines = self.said("flat review lines", count=self.model.count,
                          field=self.model.text or HINT).split("\n")
        here = len(lines) - 1 if self.model.focus == "button" else lines.index(re.escape(TOP_BAR_TITLE))
        for line in reversed(lines[:here]):
            self.act("KP_Home: the line above", press("KP_Home"), line)
        for line in lines[1:]:
            self.act("KP_Page_Up: the line below", press("KP_Page_Up"), line)
        self.act("KP_Subtract: flat review ends", press(minus),
                 self.said.flat_review_ends)
        self.act("KP_Enter: where am I", press("KP_Enter"), self.where_am_i())

    def flat_review_start(self):
        """The word that flat review starts on: the focused control's first, with the
        space after it."""
        return {"title": TOP_BAR_TITLE.split(" ")[0] + " ", "button": TOOLTIP}[self.model.focus]

    def where_am_i(self):
        """What where-am-I says: the focused control, as when the focus reached it."""
        return self.control_speech(self.model.focus, where_am_i=True)


def seeds():
    given = os.environ.get("CORVALE_SEED")
    first = int(given) if given else random.SystemRandom().randrange(1 << 32)
    # The same seeds in the process that harness.main() starts on its own bus.
    os.environ["CORVALE_SEED"] = str(first)
    return [first + index for index in range(SEQUENCES)]


class RandomSessions(Session):
    """Random sequences; one test method per seed, each with a fresh Orca and program."""


def _sequence_test(seed):
    def test(self):
        print("\nseed %d (replay: CORVALE_SEED=%d CORVALE_SEQUENCES=1)" % (seed, seed))
        rng = random.Random(seed)
        self.window_gets_focus()
        for _ in range(STEPS):
            self.random_step(rng)
        self.review()
    return test


for _seed in seeds():
    setattr(RandomSessions, "test_seed_%d" % _seed, _sequence_test(_seed))


class FirstMoves(Session):
    """The first keyboard move after the window gets the focus, in each order in
    which people make it."""

    def test_tab(self):
        self.window_gets_focus()
        self.tab()

    def test_a_click_on_the_button_then_tab(self):
        self.window_gets_focus()
        self.click_button()
        self.tab()

    def test_shift_tab_then_space(self):
        self.window_gets_focus()
        self.tab(backwards=True)
        self.key_on_button("space")

    def test_three_clicks_then_tab_tab_return(self):
        self.window_gets_focus()
        for _ in range(3):
            self.click_button()
        self.tab()
        self.tab()
        self.key_on_button("Return")

    def test_a_click_into_the_field(self):
        self.window_gets_focus()
        self.click_field()

    def test_the_review_before_any_move(self):
        self.window_gets_focus()
        self.review()


def elsewhere():
    """Another program: an empty GTK 3 window named ELSEWHERE (GTK is there for Orca),
    away from the page's."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk
    window = Gtk.Window(title=ELSEWHERE)
    window.move(2900, 0)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    if sys.argv[1:] == ["elsewhere"]:
        elsewhere()
    else:
        harness.main()
