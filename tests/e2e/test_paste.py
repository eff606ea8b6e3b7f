"""A long paste from another program, on a real X server: what fits arrives, what
does not is said, on screen beside the field and on the accessibility bus, and the
field gives back by select all and copy exactly what it took."""

import subprocess

import harness
from harness import wait_for

harness.skip_unless("Xvfb", "xdotool", "xclip", modules=("pyatspi",))

LIMIT = 32767
PASTED = ("another program's text " * 2000)[:40000]
MESSAGE = "Only 32,767 of the 40,000 characters fit in the field; 7,233 were left out."
# A flag is two code points, four UTF-16 units: 8,191 of them fit whole.
FLAG = "\U0001F1E9\U0001F1EA"
FLAGS_MESSAGE = "Only 8,191 of the 10,000 characters fit in the field; 1,809 were left out."


class LongPaste(harness.ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.heard = []
        for kind in ("object:announcement", "object:property-change:accessible-description"):
            self.bus.pyatspi.Registry.registerEventListener(self._record, kind)
        self.addCleanup(self._forget)

    def _record(self, event):
        self.heard.append((event.type, event.source.path, str(event.any_data)))

    def _forget(self):
        self.bus.pyatspi.Registry.deregisterEventListener(
            self._record, "object:announcement", "object:property-change:accessible-description")

    def clipboard(self, text=None):
        """Puts text on the display's clipboard as another program does (xclip stays
        to serve it), or reads what the clipboard's owner gives."""
        argv = ["xclip", "-selection", "clipboard"]
        if text is None:
            return subprocess.run(argv + ["-o"], env=self.session.env, check=True, capture_output=True,
                                  timeout=harness.TIMEOUT).stdout.decode()
        subprocess.run(argv + ["-i"], env=self.session.env, input=text.encode(), check=True,
                       timeout=harness.TIMEOUT, stdout=subprocess.DEVNULL)

    def paste(self, pasted, kept, message):
        """Pastes `pasted` from another program's clipboard into the field, which
        takes `kept`, and the screen reader hears `message` as it is shown."""
        self.clipboard(pasted)
        self.session.focus_window()
        self.click(self.page.field)
        wait_for(lambda: self.bus.pyatspi.STATE_FOCUSED in self.bus.states(self.page.field),
                 "the field to take the keyboard", pump=self.bus.pump)
        self.session.key("ctrl+v")
        self.page.wait_field(kept)

        # Said to a screen reader: Qt's announcement, or (before Qt 6.8) the field's
        # description for as long as the focus stays in it.
        def said():
            return [kind for kind, _, text in self.heard if text == message]
        wait_for(said, "the message on the accessibility bus", pump=self.bus.pump)
        if "object:announcement" not in said():
            self.assertEqual(self.bus.fresh(self.page.field).description, message)

        # Shown beside the field: a tool tip with the message.
        wait_for(lambda: message in self.bus.tool_tips(self.page.app), "the message shown beside the field",
                 pump=self.bus.pump)

        self.session.key("ctrl+a", "ctrl+c")
        wait_for(lambda: self.clipboard() == kept, "the field's text on the clipboard")

    def test_what_does_not_fit_is_said(self):
        self.paste(PASTED, PASTED[:LIMIT], MESSAGE)

    def test_characters_are_counted_and_kept_whole(self):
        self.paste(FLAG * 10000, FLAG * 8191, FLAGS_MESSAGE)


if __name__ == "__main__":
    harness.main()
