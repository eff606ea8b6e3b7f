#pragma once

// A one-line plain-text field. The field owns what is typed, with its caret,
// selection and undo history; the description only decorates it.

#include <QColor>
#include <QLineEdit>
#include <QSize>
#include <memory>
#include <tuple>

#include "ui/controls/entry_field.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/realiser.h"
#include "ui/theme.h"

class QFocusEvent;
class QPaintEvent;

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
  EntryFieldWidget();

  static constexpr int longest = 32'767;  // UTF-16 units

  [[nodiscard]] QSize sizeHint() const override { return {320, QLineEdit::sizeHint().height()}; }

  void setBordered(bool bordered);
  void setColours(const Theme& theme);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The border changes with the focus, all round the field.
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  static constexpr int indicatorWidth = 2;
  bool _bordered = true;
  QColor _outline;
  QColor _focus;
};

class EntryFieldRealiser final : public Realiser<EntryFieldRealiser, EntryField, EntryFieldWidget> {
 public:
  static constexpr std::tuple<> places{};
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<EntryFieldWidget> make(const ControlHandle& /*handle*/,
                                                       QObject& /*connections*/) const {
    return std::make_unique<EntryFieldWidget>();
  }

  void theme(EntryFieldWidget& field, const Theme& theme) const { field.setColours(theme); }

  void apply(EntryFieldWidget& field, const EntryField* previous, const EntryField& next,
             const ControlHandle& handle) const;
};

}  // namespace ui::qt
