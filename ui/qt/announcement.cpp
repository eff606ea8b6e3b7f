// What the layer does for screen readers whatever Qt's version: where the keyboard
// focus starts, and a field's first focus.

#include <QLineEdit>
#include <QWidget>

#include "ui/qt/announcement.h"

namespace ui::qt {

void prepareWindowFocus(QWidget* window) {
  window->setFocusPolicy(Qt::NoFocus);
  window->setFocus();
}

// Qt's line edit reports its caret as moved the first time that it takes the focus
// (the last position it reported starts out as none), and it does so before the focus
// change itself reaches the bus. Orca takes a caret move in a focused field for the
// focus being there already and follows it silently, so the focus change that comes
// next is old news: the first Tab into a field said nothing. Reporting the caret where
// it is once, as the field is made, leaves nothing to report at focus time.
void prepareEntryField(QLineEdit& field) {
  field.setCursorPosition(field.cursorPosition());
}

}  // namespace ui::qt
