#include "ui/qt/controls/entry_field.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyle>

#include "ui/qt/controls/field_overflow.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

EntryFieldWidget::EntryFieldWidget() {
  // The text keeps the place and the field the size that they had inside the
  // style's frame, which is clear of the focused border.
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  setFrame(false);
  setTextMargins(8 + frame, 6 + frame, 8 + frame, 6 + frame);
  setMinimumWidth(160);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Qt's line edit lays out its whole text again at every key: at this length a
  // key typed into it is still shown within a frame (docs/design.md has the
  // figures). Of what does not fit, the characters that fit whole go in, and what
  // was left out is said. Setting the limit sets the (empty) text anew, and that
  // reports the caret where it is: otherwise Qt's line edit reports it as moved when
  // the field first takes the focus, just before the focus change, and Orca 43,
  // which takes events in the order they come, then takes the focus change for old
  // news: the first Tab into the field says nothing.
  setMaxLength(longest);
  takeWhatFits(*this);
}

void EntryFieldWidget::setBordered(bool bordered) {
  _bordered = bordered;
  update();
}

void EntryFieldWidget::setColours(const Theme& theme) {
  QPalette colours = palette();
  colours.setColor(QPalette::Base, toQColor(theme.surface));
  colours.setColor(QPalette::Text, toQColor(theme.onSurface));
  colours.setColor(QPalette::PlaceholderText, toQColor(theme.hint));
  setPalette(colours);
  _outline = toQColor(theme.outline);
  _focus = toQColor(theme.focusIndicator);
  update();
}

void EntryFieldWidget::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!_bordered) {
    return;
  }
  QPainter painter(this);
  const bool focused = hasFocus();
  const int width = focused ? indicatorWidth + 1 : 1;
  const int inset = focused ? 0 : indicatorWidth;
  const QRect edge = rect().adjusted(inset, inset, -inset, -inset);
  const QColor& colour = focused ? _focus : _outline;
  painter.fillRect(QRect(edge.left(), edge.top(), edge.width(), width), colour);
  painter.fillRect(QRect(edge.left(), edge.bottom() + 1 - width, edge.width(), width), colour);
  painter.fillRect(QRect(edge.left(), edge.top(), width, edge.height()), colour);
  painter.fillRect(QRect(edge.right() + 1 - width, edge.top(), width, edge.height()), colour);
}

void EntryFieldWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  update();
}

void EntryFieldWidget::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  update();
}

void EntryFieldRealiser::apply(EntryFieldWidget& field, const EntryField* previous,
                               const EntryField& next, const ControlHandle& /*handle*/) const {
  whenChanged(previous, next, &EntryField::decoration, [&](const EntryDecoration& decoration) {
    field.setPlaceholderText(toQString(decoration.hint));
    field.setBordered(decoration.border == FieldBorder::outlined);
  });
}

}  // namespace ui::qt
