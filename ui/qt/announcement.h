#pragma once

class QLineEdit;
class QString;
class QWidget;

namespace ui::qt {

// Presents `text`, a live value of the page (the new count), to a listening screen
// reader without moving the focus. The text becomes the accessible description of the
// object that has the focus in `window` (the focused control, else the window itself),
// as a real change of that property, announced on the accessibility bus with the new
// text: screen readers speak a description change of the object that they track.
//
// Call it when the value has changed, from the rebuild that shows it (so at most once
// per frame), never when the value is first shown. The same text twice in a row is
// presented once.
//
// The description holds the text only while that object keeps the focus. Once the
// focus moves on, the object's own description comes back, announced as well but only
// after the focus change has gone out, so that no screen reader reads it as news and a
// later visit to that object repeats no old value.
//
// Does nothing while no assistive technology listens (QAccessible::isActive()), nor when
// Qt's bridge to the accessibility bus is not as this relies on (said once, in the
// debug category "ui.accessibility").
void announceLiveText(QWidget* window, const QString& text);

// Gives `window` itself the keyboard focus, so that no caret blinks (and nothing wakes
// the process) until the user asks for a field. Call it once, when the window is made;
// it also keeps Tab from ever stopping on the window.
void prepareWindowFocus(QWidget* window);

// Makes sure that a screen reader speaks the first move of the focus into `field`
// (which it would otherwise take for old news). Call it once, as the field is made.
void prepareEntryField(QLineEdit& field);

}  // namespace ui::qt
