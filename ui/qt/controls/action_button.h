#pragma once

// The round button that floats over a page in the theme's primary colour. It
// draws its icon itself; it is reached with Tab, and a click leaves the keyboard
// focus where it was, so whoever is typing in the field keeps typing.

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/tree/box_place.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/painting.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

class ActionButtonWidget final : public QAbstractButton {
  Q_OBJECT

 public:
  ActionButtonWidget() {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
  }

  [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

  // A painting is drawn on the disc, and repainted when it changes; anything else
  // sits in the middle of it.
  void placeIcon(Part icon) {
    _icon = icon.painting;
    if (icon.painting != nullptr) {
      connect(icon.painting, &Painting::changed, this, qOverload<>(&QWidget::update));
    } else if (icon.widget != nullptr || icon.layout != nullptr) {
      if (_content == nullptr) {
        _content = new QVBoxLayout(this);
        _content->setContentsMargins(0, 0, 0, 0);
      }
      putInBox(*_content, {icon.widget, icon.layout}, {.alignment = Qt::AlignCenter});
    }
    update();
  }

  void setColours(const Theme& theme) {
    _rest = toQColor(theme.primary);
    _hover = toQColor(theme.primaryHover);
    _pressed = toQColor(theme.primaryPressed);
    _boundary.reset();
    if (theme.actionButtonBoundary) {
      _boundary = toQColor(*theme.actionButtonBoundary);
    }
    _focus = toQColor(theme.focusIndicator);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, toQColor(theme.onPrimary));
    setPalette(colours);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF button(rect());
    const QRectF disc = button.adjusted(discInset, discInset, -discInset, -discInset);
    // A soft two-step shadow below the disc: depth without a blur pass. It ends
    // 2 px below the disc, so the page shows between it and the focus ring.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(disc.translated(0, 1.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(disc.translated(0, 1));
    // Each state's own shade, as the theme gives it: the theme chose them for their
    // contrast with the page and with the icon, which an altered shade would lose.
    painter.setBrush(discColour());
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    if (_boundary) {
      // On the disc's outer edge, inside it (a pen is centred on its path).
      painter.setPen(QPen(*_boundary, lineWidth));
      painter.drawEllipse(insetByHalfALine(disc));
    }
    if (_icon) {
      _icon->paint(painter, disc, palette().color(QPalette::WindowText));
    }
    if (hasFocus()) {
      // Along the button's edge, so none of it is cut off.
      painter.setPen(QPen(_focus, lineWidth));
      painter.drawEllipse(insetByHalfALine(button));
    }
  }

  // Space presses on release, as every button does; Enter and Return press at
  // once, as users of a page's main action expect.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
      click();
      event->accept();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

  void enterEvent(QEnterEvent* event) override {
    QAbstractButton::enterEvent(event);
    update();
  }
  void leaveEvent(QEvent* event) override {
    QAbstractButton::leaveEvent(event);
    update();
  }

 private:
  // From the outside in: the focus ring, 2 px of page, the disc. The button is
  // the disc with room around it for the ring, so the ring is never cut off.
  static constexpr qreal lineWidth = 2;
  static constexpr int discInset = 6;
  static constexpr int discDiameter = 50;
  static constexpr int side = discDiameter + (2 * discInset);

  // Each state's own shade, as the theme gives it.
  [[nodiscard]] const QColor& discColour() const {
    if (isDown()) {
      return _pressed;
    }
    return underMouse() ? _hover : _rest;
  }

  static QRectF insetByHalfALine(const QRectF& area) {
    const qreal half = lineWidth / 2;
    return area.adjusted(half, half, -half, -half);
  }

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

  // The press calls the handler of the latest rebuild, asked of the element at
  // that moment. The connection's context object belongs to the element's
  // realisation, so the connection ends when the element goes, and the widget
  // holds nothing that could outlive it.
  [[nodiscard]] std::unique_ptr<ActionButtonWidget> make(const ControlHandle& handle,
                                                         QObject& connections) const {
    auto button = std::make_unique<ActionButtonWidget>();
    QObject::connect(button.get(), &QAbstractButton::clicked, &connections, [&handle] {
      if (const auto* latest = handle.description().as<ActionButton>(); latest->onPress) {
        latest->onPress();
      }
    });
    return button;
  }

  void theme(ActionButtonWidget& button, const Theme& theme) const { button.setColours(theme); }

  // Enabled whenever it has a handler.
  void apply(ActionButtonWidget& button, const ActionButton* previous, const ActionButton& next,
             const ControlHandle& /*handle*/) const {
    whenChanged(previous, next, &ActionButton::tooltip, [&](const std::string& tooltip) {
      button.setToolTip(toQString(tooltip));
      button.setAccessibleName(toQString(tooltip));
    });
    whenChanged(previous, next, &ActionButton::onPress, isSet,
                [&](bool enabled) { button.setEnabled(enabled); });
  }
};

}  // namespace ui::qt
