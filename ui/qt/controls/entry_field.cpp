#include "ui/qt/controls/entry_field.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QValidator>

#include "ui/qt/accessibility/start_focus.h"
#include "ui/qt/controls/field_overflow.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

namespace {

// The field holds at most maxLength() UTF-16 units and cuts what goes past it
// without regard for characters: a paste that reaches the limit in the middle of
// an emoji would leave half of it, a code unit that is no text at all, and that
// no copy or save could carry. This drops such a half, and changes nothing else.
class WholeCharacters final : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;

  State validate(QString& text, int& position) const override {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const bool paired =
          text[i].isHighSurrogate()
              ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
              : !text[i].isLowSurrogate() || (i > 0 && text[i - 1].isHighSurrogate());
      if (!paired) {
        text.remove(i, 1);
        if (position > i) {
          --position;
        }
        --i;
      }
    }
    return Acceptable;
  }
};

}  // namespace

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
  // figures). What does not fit is said, never cut without a word.
  setMaxLength(longest);
  setValidator(new WholeCharacters(this));
  sayWhatDoesNotFit(*this);
  prepareEntryField(*this);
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

#include "entry_field.moc"
