#pragma once

class QString;
class QWidget;

namespace ui::qt {

// Presents `text`, the new value of the live control `source` (the count's label), to
// a listening screen reader without moving the focus. Call it when the value has
// changed, from the rebuild that shows it (so at most once per frame), never when the
// value is first shown. Does nothing while no assistive technology listens
// (QAccessible::isActive()).
//
// Which way it goes is chosen when the layer is built, by Qt's version:
// - Qt 6.8 and later (live_text_event.cpp): Qt's announcement event, polite, from
//   `source`'s window. Heard wherever the focus is, in the field too.
// - before 6.8 (live_text_description.cpp): the text becomes the accessible
//   description of the object that has the focus in `source`'s window (the focused
//   control, else the window), announced on the bus with the new text; the object's
//   own description comes back once the focus moves on. The same text twice in a row
//   is presented once. A focused entry field is left as it is (its description is its
//   hint), so a press while typing is not announced. Says once, in the debug category
//   "ui.accessibility", when Qt's bridge is not as this relies on.
void announceLiveText(QWidget& source, const QString& text);

// Presents `text`, news about the control `subject` that has the focus (the field
// that could not take all of what was put in it), to a listening screen reader as it
// happens. The same two ways as announceLiveText, but before 6.8 a focused field takes
// the text as its description too, until the focus leaves it: the news is about the
// field itself. Does nothing while no assistive technology listens.
void announceNotice(QWidget& subject, const QString& text);

}  // namespace ui::qt
