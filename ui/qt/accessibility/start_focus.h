#pragma once

// Where the keyboard focus rests before the user moves it.

class QWidget;

namespace ui::qt {

// Keeps the keyboard focus out of the controls at start, so that no caret blinks (and
// nothing wakes the process) until the user asks for a field: `window` holds it until
// it first shows, then its first text (a label: the page's title), which is where a
// screen reader's user starts. Tab and Shift+Tab go on from there to the first and
// the last control, and never stop on the window or the title. Call it once, when the
// window is made.
void prepareWindowFocus(QWidget* window);

}  // namespace ui::qt
