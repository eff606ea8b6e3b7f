"""The program as a screen reader meets it on the accessibility bus (AT-SPI)."""

import harness
from harness import HINT, LINE, TOOLTIP, TOP_BAR_TITLE, WINDOW_TITLE, wait_for

harness.skip_unless("Xvfb", "xdotool", modules=("pyatspi",))


class ScreenReader(harness.ProgramTestCase):
    def setUp(self):
        self.bus.listen("object:property-change:accessible-name")
        super().setUp()
        self.pyatspi = self.bus.pyatspi

    def test_every_control_has_its_role_and_name(self):
        p = self.pyatspi
        # The window reads as a window, by its title.
        self.assertEqual(self.window.getRole(), p.ROLE_FRAME)
        self.assertEqual(self.window.name, WINDOW_TITLE)
        # (control, role, name, description): what a screen reader speaks for each.
        cases = [
            (self.page.title, p.ROLE_LABEL, TOP_BAR_TITLE, None),
            (self.page.line, p.ROLE_LABEL, LINE, None),
            (self.page.count, p.ROLE_LABEL, "0", None),
            # The hint reaches a screen reader as the field's description.
            (self.page.field, p.ROLE_TEXT, "", HINT),
            (self.page.button, p.ROLE_PUSH_BUTTON, TOOLTIP, None),
        ]
        for node, role, name, description in cases:
            with self.subTest(name=name or description):
                self.assertEqual(node.getRole(), role)
                self.assertEqual(node.name, name)
                if description is not None:
                    self.assertEqual(node.description, description)
                self.assertTrue({p.STATE_SHOWING, p.STATE_VISIBLE, p.STATE_ENABLED} <= self.bus.states(node))
        self.assertTrue({p.STATE_EDITABLE, p.STATE_FOCUSABLE} <= self.bus.states(self.page.field))
        self.assertIn(p.STATE_FOCUSABLE, self.bus.states(self.page.button))
        # Nothing else takes the keyboard: a screen reader's Tab walks field, button.
        focusable = [node for node in self.bus.walk(self.page.app)
                     if p.STATE_FOCUSABLE in self.bus.states(node)]
        self.assertCountEqual([node.path for node in focusable],
                              [self.page.field.path, self.page.button.path])

    def test_nothing_to_step_over_under_the_window(self):
        p = self.pyatspi
        below = [node for node in self.bus.walk(self.window) if node.path != self.window.path]
        shape = [(node.getRole(), node.name) for node in below]
        # The top bar, its title, the line, the count, the field and the button:
        # no unnamed container that a screen reader would read out as a "filler".
        self.assertLessEqual(len(below), 7, shape)
        self.assertEqual([s for s in shape if s[0] in (p.ROLE_FILLER, p.ROLE_PANEL) and not s[1]], [])
        self.assertIn(p.ROLE_TOOL_BAR, [role for role, _ in shape])

    def test_field_text_is_read_and_the_hint_stays_its_description(self):
        self.session.focus_window()
        self.click(self.page.field)
        self.session.type("typed")
        self.page.wait_field("typed")
        self.assertEqual(self.bus.fresh(self.page.field).description, HINT)
        self.assertEqual(self.page.field.queryText().characterCount, 5)

    def test_each_press_is_announced_with_the_new_count(self):
        for presses in range(1, 4):
            before = len(self.bus.events)
            self.click(self.page.button)

            def announced():
                return [name for kind, path, name in self.bus.events[before:]
                        if kind == "object:property-change:accessible-name" and path == self.page.count.path]

            # What a screen reader reads when it hears the change: the new number.
            self.assertEqual(wait_for(announced, "the count's change on the bus", pump=self.bus.pump),
                             [str(presses)])

    def test_pressing_through_the_bus_raises_the_count(self):
        action = self.page.button.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        self.assertIn("Press", names)
        for presses in range(1, 4):
            action.doAction(names.index("Press"))
            self.page.wait_count(presses)


if __name__ == "__main__":
    harness.main()
