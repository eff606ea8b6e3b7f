#pragma once

// What a field does when text put in it does not all fit.

#include <QtGlobal>

class QLineEdit;
class QString;

namespace ui::qt {

// Tells the person when `field` takes only part of what was put in it (a paste, a
// drop, an input method's text, a key typed into a full field), or none of it: how
// many characters went in and how many were left out, shown beside the field and
// presented to a listening screen reader. Qt's line edit holds maxLength() UTF-16
// units and cuts the rest without a word. Call it once, as the field is made.
void sayWhatDoesNotFit(QLineEdit& field);

// The message for `attempted` characters of which `kept` went in.
[[nodiscard]] QString overflowMessage(qsizetype kept, qsizetype attempted);

}  // namespace ui::qt
