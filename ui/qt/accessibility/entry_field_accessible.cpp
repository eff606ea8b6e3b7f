#include "ui/qt/accessibility/entry_field_accessible.h"

#include <QAccessibleWidget>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextLayout>
#include <QTextLine>
#include <QTextOption>
#include <QValidator>
#include <algorithm>
#include <memory>

namespace ui::qt {

namespace {

// The field's line as Qt lays it out to draw it: the text that the field displays
// (Qt's line edit has already put a space in place of line breaks and control
// characters there), in its font and direction, as one line with its trailing spaces.
// Kept while the text, font and direction stay the same, so that the boxes of a caret
// moving over a long text cost no layout of their own.
class DrawnLine {
 public:
  const QTextLine& of(const QLineEdit& field) {
    const QString text = field.displayText();
    if (!_line.isValid() || text != _layout->text() || field.font() != _layout->font() ||
        field.layoutDirection() != _direction) {
      _direction = field.layoutDirection();
      _layout = std::make_unique<QTextLayout>(text, field.font());
      QTextOption option = _layout->textOption();
      option.setTextDirection(_direction);
      option.setFlags(QTextOption::IncludeTrailingSpaces);
      _layout->setTextOption(option);
      _layout->setCacheEnabled(true);
      _layout->beginLayout();
      _line = _layout->createLine();
      _layout->endLayout();
    }
    return _line;
  }
  [[nodiscard]] const QTextLayout& layout() const { return *_layout; }

 private:
  std::unique_ptr<QTextLayout> _layout;
  QTextLine _line;
  Qt::LayoutDirection _direction = Qt::LeftToRight;
};

class AccessibleEntryField final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
 public:
  explicit AccessibleEntryField(QLineEdit* field)
      : QAccessibleWidget(field, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
  }

  [[nodiscard]] QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }

  // QAccessibleInterface

  [[nodiscard]] QString text(QAccessible::Text kind) const override {
    QString text = kind == QAccessible::Value ? shown() : QString();
    if (text.isEmpty()) {
      text = QAccessibleWidget::text(kind);
    }
    // The hint says what the field is for.
    if (text.isEmpty() && kind == QAccessible::Description) {
      text = field()->placeholderText();
    }
    return text;
  }

  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind != QAccessible::Value) {
      QAccessibleWidget::setText(kind, text);
      return;
    }
    setValidated(text);
  }

  [[nodiscard]] QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = field()->isReadOnly();
    state.editable = !field()->isReadOnly();
    state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    if (type == QAccessible::EditableTextInterface) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }

  // QAccessibleTextInterface

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index == 0 && field()->hasSelectedText()) {
      *start = field()->selectionStart();
      *end = field()->selectionEnd();
    }
  }
  [[nodiscard]] int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) {
      field()->deselect();
    }
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) {
      field()->setSelection(start, end - start);
    }
  }
  [[nodiscard]] int cursorPosition() const override { return field()->cursorPosition(); }
  void setCursorPosition(int position) override { field()->setCursorPosition(position); }
  [[nodiscard]] QString text(int start, int end) const override {
    return start > end ? QString() : shown().mid(start, end - start);
  }
  [[nodiscard]] int characterCount() const override {
    return static_cast<int>(field()->text().size());
  }
  // Plain text has no attributes: the whole text is one run. A screen reader reads a
  // text run by run from the run it is given (Orca 43 speaks the line at the caret so),
  // and a run that ended where it starts would leave the last character out.
  [[nodiscard]] QString attributes(int offset, int* start, int* end) const override {
    const int count = characterCount();
    const bool inside = offset >= 0 && offset < count;
    *start = inside ? 0 : offset;
    *end = inside ? count : offset;
    return {};
  }
  [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                         int* start, int* end) const override {
    return hidden(start, end)
               ? QString()
               : QAccessibleTextInterface::textBeforeOffset(caretOr(offset), boundary, start, end);
  }
  [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                        int* start, int* end) const override {
    return hidden(start, end)
               ? QString()
               : QAccessibleTextInterface::textAfterOffset(caretOr(offset), boundary, start, end);
  }
  [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                                     int* end) const override {
    return hidden(start, end)
               ? QString()
               : QAccessibleTextInterface::textAtOffset(caretOr(offset), boundary, start, end);
  }
  void scrollToSubstring(int start, int end) override {
    field()->setCursorPosition(end);
    field()->setCursorPosition(start);
  }

  // The character's box on the screen, as the field draws it: the field places its
  // line by its margins and scrolls it to keep the caret in view, and the caret's
  // rectangle, which Qt gives input methods in the field's coordinates, shows both.
  // Qt's line edit puts that rectangle 5 px left of the caret's place on the line and
  // makes it one pixel taller than the line.
  [[nodiscard]] QRect characterRect(int offset) const override {
    const QLineEdit& edit = *field();
    const QTextLine& line = _line.of(edit);
    const QTextLayout& layout = _line.layout();
    const int length = static_cast<int>(layout.text().size());
    if (offset < 0 || offset >= length || edit.echoMode() == QLineEdit::NoEcho) {
      return {};
    }
    const int start =
        layout.isValidCursorPosition(offset) ? offset : layout.previousCursorPosition(offset);
    const int end = layout.nextCursorPosition(start);
    const QRect caret = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const qreal origin = caret.x() + caretReach - std::round(line.cursorToX(edit.cursorPosition()));
    const qreal a = origin + line.cursorToX(start);
    const qreal b = origin + line.cursorToX(end);
    const int left = qRound(std::min(a, b));
    const int right = qRound(std::max(a, b));
    const QRect box(left, caret.y(), std::max(right - left, 1), caret.height() - 1);
    return {edit.mapToGlobal(box.topLeft()), box.size()};
  }

  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override {
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
  }

  // QAccessibleEditableTextInterface

  void deleteText(int start, int end) override {
    setValidated(field()->text().remove(start, end - start));
  }
  void insertText(int offset, const QString& text) override {
    setValidated(field()->text().insert(offset, text));
  }
  void replaceText(int start, int end, const QString& text) override {
    setValidated(field()->text().replace(start, end - start, text));
  }

 private:
  static constexpr int caretReach = 5;

  // The text as the field shows it to everyone: none of a password's.
  [[nodiscard]] QString shown() const {
    return field()->echoMode() == QLineEdit::Normal ? field()->text() : QString();
  }
  [[nodiscard]] bool hidden(int* start, int* end) const {
    if (field()->echoMode() == QLineEdit::Normal) {
      return false;
    }
    *start = *end = -1;
    return true;
  }
  [[nodiscard]] int caretOr(int offset) const { return offset == -2 ? cursorPosition() : offset; }

  // Text set from outside goes through the field's validator, as typing does.
  void setValidated(QString text) const {
    if (const QValidator* validator = field()->validator()) {
      int position = 0;
      if (validator->validate(text, position) != QValidator::Acceptable) {
        return;
      }
    }
    field()->setText(text);
  }

  mutable DrawnLine _line;
};

}  // namespace

QAccessibleInterface* accessibleEntryField(QLineEdit* field) {
  return new AccessibleEntryField(field);
}

}  // namespace ui::qt
