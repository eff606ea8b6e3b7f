#pragma once

// The round button that floats over a page in the theme's primary colour. It
// draws its icon itself; it is reached with Tab, and a click leaves the keyboard
// focus where it was, so whoever is typing in the field keeps typing.

#include <QAbstractButton>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/realiser.h"

namespace ui::qt {

class ActionButtonWidget final : public QAbstractButton {
 public:
  ActionButtonWidget() {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
  }

  [[nodiscard]] QSize sizeHint() const override { return {56, 56}; }

  // A painting is drawn on the disc; anything else sits in the middle of it.
  void setIcon(Part icon) {
    _icon = icon.painting;
    if (_icon != nullptr) {
      _icon->drawnBy(this);
    } else if (icon.widget != nullptr || icon.layout != nullptr) {
      if (_content == nullptr) {
        _content = new QVBoxLayout(this);
        _content->setContentsMargins(0, 0, 0, 0);
      }
      if (icon.widget != nullptr) {
        _content->addWidget(icon.widget, 0, Qt::AlignCenter);
      } else {
        _content->addLayout(icon.layout);
      }
    }
    update();
  }

  void setColours(Colour fill, Colour pressed, Colour content) {
    _fill = toQColor(fill);
    _pressedFill = toQColor(pressed);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, toQColor(content));
    setPalette(colours);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(3, 2, -3, -4);
    // A soft two-step shadow below the disc: depth without a blur pass.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28));
    painter.drawEllipse(disc.translated(0, 2.5).adjusted(-1, -1, 1, 1));
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(disc.translated(0, 1.5));
    QColor fill = isDown() ? _pressedFill : _fill;
    if (underMouse() && !isDown()) {
      fill = fill.lighter(108);
    }
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    if (_icon != nullptr) {
      _icon->paint(painter, disc, palette().color(QPalette::WindowText));
    }
    if (hasFocus()) {
      // A visible keyboard-focus ring outside the disc.
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(_pressedFill, 2));
      painter.drawEllipse(disc.adjusted(-1.5, -1.5, 1.5, 1.5));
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
  Painting* _icon = nullptr;
  QVBoxLayout* _content = nullptr;
  QColor _fill;
  QColor _pressedFill;
};

class ActionButtonRealiser final
    : public Realiser<ActionButtonRealiser, ActionButton, ActionButtonWidget> {
 public:
  static constexpr auto places =
      std::tuple{slot(&ActionButton::icon, &ActionButtonWidget::setIcon)};

  // The press calls the handler of the latest rebuild, asked of the element at
  // that moment. The connection is the element's to cut when it goes, so the
  // widget holds nothing that could outlive it.
  [[nodiscard]] std::unique_ptr<ActionButtonWidget> make(
      const ControlHandle& handle, std::vector<QMetaObject::Connection>& connections) const {
    auto button = std::make_unique<ActionButtonWidget>();
    connections.push_back(
        QObject::connect(button.get(), &QAbstractButton::clicked, button.get(), [&handle] {
          if (const auto* latest = handle.description().as<ActionButton>(); latest->onPress) {
            latest->onPress();
          }
        }));
    return button;
  }

  void apply(ActionButtonWidget& button, const ActionButton* previous, const ActionButton& next,
             const BuildContext& context) const {
    if (previous == nullptr) {
      const Theme& theme = context.theme();
      button.setColours(theme.primary, theme.primaryPressed, theme.onPrimary);
      ++probe().propertiesSet;
    }
    whenChanged(previous, next, &ActionButton::tooltip, [&](const std::string& tooltip) {
      button.setToolTip(toQString(tooltip));
      button.setAccessibleName(toQString(tooltip));
    });
    const bool enabled = static_cast<bool>(next.onPress);
    if (previous == nullptr || static_cast<bool>(previous->onPress) != enabled) {
      button.setEnabled(enabled);
      ++probe().propertiesSet;
    }
  }
};

}  // namespace ui::qt
