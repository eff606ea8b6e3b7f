#pragma once

// A one-line plain-text field. The field owns what is typed, with its caret,
// selection and undo history; the description only decorates it.

#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/controls/field_overflow.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/realiser.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

// The field draws its own border, so that the theme's colours are the only ones
// that show: 1 px of the outline, 2 px inside the field's edge, and while it has the
// keyboard focus the focus indicator over those 3 px. The 2 px outside the outline
// show the surface until the focus comes, so every pixel of the indicator's outer
// 2 px changes from the surface to the indicator's colour, 3:1 or more; the outline's
// own pixel changes too, by less.
class EntryFieldWidget final : public QLineEdit {
  Q_OBJECT

 public:
  EntryFieldWidget() {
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

  static constexpr int longest = 32'767;  // UTF-16 units

  [[nodiscard]] QSize sizeHint() const override { return {320, QLineEdit::sizeHint().height()}; }

  void setBordered(bool bordered) {
    _bordered = bordered;
    update();
  }

  void setColours(const Theme& theme) {
    QPalette colours = palette();
    colours.setColor(QPalette::Base, toQColor(theme.surface));
    colours.setColor(QPalette::Text, toQColor(theme.onSurface));
    colours.setColor(QPalette::PlaceholderText, toQColor(theme.hint));
    setPalette(colours);
    _outline = toQColor(theme.outline);
    _focus = toQColor(theme.focusIndicator);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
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

  // The border changes with the focus, all round the field.
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    update();
  }

 private:
  static constexpr int indicatorWidth = 2;
  bool _bordered = true;
  QColor _outline;
  QColor _focus;
};

class EntryFieldRealiser final : public Realiser<EntryFieldRealiser, EntryField, EntryFieldWidget> {
 public:
  static constexpr std::tuple<> places{};

  [[nodiscard]] std::unique_ptr<EntryFieldWidget> make(const ControlHandle& /*handle*/,
                                                       QObject& /*connections*/) const {
    return std::make_unique<EntryFieldWidget>();
  }

  void theme(EntryFieldWidget& field, const Theme& theme) const { field.setColours(theme); }

  void apply(EntryFieldWidget& field, const EntryField* previous, const EntryField& next,
             const ControlHandle& /*handle*/) const {
    whenChanged(previous, next, &EntryField::decoration, [&](const EntryDecoration& decoration) {
      field.setPlaceholderText(toQString(decoration.hint));
      field.setBordered(decoration.border == FieldBorder::outlined);
    });
  }
};

}  // namespace ui::qt
