#pragma once

// The round button that floats over a page in the theme's primary colour. It
// draws its icon itself; it is reached with Tab, and a click leaves the keyboard
// focus where it was, so whoever is typing in the field keeps typing.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <memory>
#include <optional>
#include <tuple>

#include "ui/controls/action_button.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/painting.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"
#include "ui/theme.h"

class QEnterEvent;
class QEvent;
class QKeyEvent;
class QPaintEvent;
class QVBoxLayout;

namespace ui::qt {

class ActionButtonWidget final : public QAbstractButton {
  Q_OBJECT

 public:
  ActionButtonWidget();

  [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

  // A painting is drawn on the disc, and repainted when it changes; anything else
  // sits in the middle of it.
  void placeIcon(Part icon);

  void setColours(const Theme& theme);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // From the outside in: the focus ring, 2 px of page, the disc. The button is
  // the disc with room around it for the ring, so the ring is never cut off.
  static constexpr qreal lineWidth = 2;
  static constexpr int discInset = 6;
  static constexpr int discDiameter = 50;
  static constexpr int side = discDiameter + (2 * discInset);

  [[nodiscard]] const QColor& discColour() const;
  static QRectF insetByHalfALine(const QRectF& area);

  QPointer<const Painting> _icon;  // its element's; null once it goes
  QVBoxLayout* _content = nullptr;
  QColor _rest;
  QColor _hover;
  QColor _pressed;
  std::optional<QColor> _boundary;
  QColor _focus;
};

class ActionButtonRealiser final
    : public Realiser<ActionButtonRealiser, ActionButton, ActionButtonWidget> {
 public:
  static constexpr auto places =
      std::tuple{slot(&ActionButton::icon, &ActionButtonWidget::placeIcon)};
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<ActionButtonWidget> make(const ControlHandle& handle,
                                                         QObject& connections) const;

  void theme(ActionButtonWidget& button, const Theme& theme) const { button.setColours(theme); }

  void apply(ActionButtonWidget& button, const ActionButton* previous, const ActionButton& next,
             const ControlHandle& handle) const;
};

}  // namespace ui::qt
