#pragma once

// What a field does when text put in it does not all fit.

class QLineEdit;

namespace ui::qt {

// Makes `field` take, of a paste, a drop, an input method's text or a key that does
// not all fit in it, the characters that fit whole (as a person counts characters: a
// flag, a family emoji, a letter with its accent are one each), and tells the person
// how many went in and how many were left out, shown beside the field and presented
// to a listening screen reader. Qt's line edit holds maxLength() UTF-16 units and cuts
// the rest without a word, wherever the limit falls. What went in is one step of the
// undo history, as any paste or key. It is the field's validator too, so call it once,
// as the field is made, on a field that has no validator of its own.
void takeWhatFits(QLineEdit& field);

}  // namespace ui::qt
