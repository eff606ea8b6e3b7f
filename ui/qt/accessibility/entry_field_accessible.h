#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace ui::qt {

// The entry field on the accessibility bus: everything that Qt's own line edit
// presents (its text, caret, selection and editing), with each character's box where
// the character is drawn, so that a magnifier that follows the caret shows the caret.
// Qt's own reports the boxes where the field's text would start without its margins
// and without scrolling, 12 px left of the drawn text in the page's field, and past
// the field's end once the text is longer than the field.
QAccessibleInterface* accessibleEntryField(QLineEdit* field);

}  // namespace ui::qt
