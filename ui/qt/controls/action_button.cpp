#include "ui/qt/controls/action_button.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <string>

#include "ui/qt/tree/box_place.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

ActionButtonWidget::ActionButtonWidget() {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void ActionButtonWidget::placeIcon(Part icon) {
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

void ActionButtonWidget::setColours(const Theme& theme) {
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

void ActionButtonWidget::paintEvent(QPaintEvent* /*event*/) {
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
void ActionButtonWidget::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void ActionButtonWidget::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void ActionButtonWidget::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

// Each state's own shade, as the theme gives it.
const QColor& ActionButtonWidget::discColour() const {
  if (isDown()) {
    return _pressed;
  }
  return underMouse() ? _hover : _rest;
}

QRectF ActionButtonWidget::insetByHalfALine(const QRectF& area) {
  const qreal half = lineWidth / 2;
  return area.adjusted(half, half, -half, -half);
}

// The press calls the handler of the latest rebuild, asked of the element at
// that moment. The connection's context object belongs to the element's
// realisation, so the connection ends when the element goes, and the widget
// holds nothing that could outlive it.
std::unique_ptr<ActionButtonWidget> ActionButtonRealiser::make(const ControlHandle& handle,
                                                               QObject& connections) const {
  auto button = std::make_unique<ActionButtonWidget>();
  QObject::connect(button.get(), &QAbstractButton::clicked, &connections, [&handle] {
    if (const auto* latest = handle.description().as<ActionButton>(); latest->onPress) {
      latest->onPress();
    }
  });
  return button;
}

// Enabled whenever it has a handler.
void ActionButtonRealiser::apply(ActionButtonWidget& button, const ActionButton* previous,
                                 const ActionButton& next, const ControlHandle& /*handle*/) const {
  whenChanged(previous, next, &ActionButton::tooltip, [&](const std::string& tooltip) {
    button.setToolTip(toQString(tooltip));
    button.setAccessibleName(toQString(tooltip));
  });
  whenChanged(previous, next, &ActionButton::onPress, isSet,
              [&](bool enabled) { button.setEnabled(enabled); });
}

}  // namespace ui::qt
