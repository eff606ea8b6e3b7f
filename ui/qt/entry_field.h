#pragma once

// A one-line plain-text field. The field owns what is typed, with its caret,
// selection and undo history; the description only decorates it.

#include <QLineEdit>
#include <QValidator>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/realiser.h"

namespace ui::qt {

// The field holds at most maxLength() UTF-16 units and cuts what goes past it
// without regard for characters: a paste that reaches the limit in the middle of
// an emoji would leave half of it, a code unit that is no text at all, and that
// no copy or save could carry. This drops such a half, and changes nothing else.
class WholeCharacters final : public QValidator {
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

class EntryFieldWidget final : public QLineEdit {
 public:
  EntryFieldWidget() {
    setTextMargins(8, 6, 8, 6);
    setMinimumWidth(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setValidator(new WholeCharacters(this));
  }

  [[nodiscard]] QSize sizeHint() const override { return {320, QLineEdit::sizeHint().height()}; }
};

class EntryFieldRealiser final : public Realiser<EntryFieldRealiser, EntryField, EntryFieldWidget> {
 public:
  [[nodiscard]] std::unique_ptr<EntryFieldWidget> make(
      const ControlHandle& /*handle*/, std::vector<QMetaObject::Connection>& /*connections*/) const {
    return std::make_unique<EntryFieldWidget>();
  }

  void apply(EntryFieldWidget& field, const EntryField* previous, const EntryField& next,
             const BuildContext& /*context*/) const {
    whenChanged(previous, next, &EntryField::decoration, [&](const EntryDecoration& decoration) {
      field.setPlaceholderText(toQString(decoration.hint));
      field.setFrame(decoration.border == FieldBorder::outlined);
    });
  }
};

}  // namespace ui::qt
