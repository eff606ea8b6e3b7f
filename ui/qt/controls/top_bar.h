#pragma once

// The bar across the top of a page, in the theme's primary colour; its title's
// text style is the default for what it holds.

#include <QBoxLayout>
#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/tree/box_place.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"
#include "ui/qt/tree/to_qt.h"

namespace ui::qt {

class TopBarWidget final : public QWidget {
  Q_OBJECT

 public:
  TopBarWidget() : _layout(new QHBoxLayout(this)) {
    _layout->setContentsMargins(padding, 0, padding, 0);
    // Filled with its own Window colour wherever it stands: a widget takes its
    // parent's background role otherwise, a button's inside a button.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    fitHeightToFont();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  void setTitle(WidgetOrLayout title) {
    putInBox(*_layout, title, {.stretch = 1, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
  }

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::FontChange) {
      fitHeightToFont();
    }
    QWidget::changeEvent(event);
  }

 private:
  static constexpr int height = 56;
  static constexpr int padding = 16;

  // 56 px, or taller where a larger title needs it: a line of the title's font
  // with the same room above and below it as at either end.
  void fitHeightToFont() {
    setFixedHeight(std::max(height, fontMetrics().height() + (2 * padding)));
  }

  QHBoxLayout* _layout;
};

class TopBarRealiser final : public Realiser<TopBarRealiser, TopBar, TopBarWidget> {
 public:
  static constexpr auto places = std::tuple{slot(&TopBar::title, &TopBarWidget::setTitle)};
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<TopBarWidget> make(const ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<TopBarWidget>();
  }

  // Everything it takes comes from the theme.
  void apply(TopBarWidget& /*bar*/, const TopBar* /*previous*/, const TopBar& /*next*/,
             const ControlHandle& /*handle*/) const {}

  void theme(TopBarWidget& bar, const Theme& theme) const {
    QPalette colours = bar.palette();
    colours.setColor(QPalette::Window, toQColor(theme.primary));
    colours.setColor(QPalette::WindowText, toQColor(theme.onPrimary));
    bar.setPalette(colours);
    bar.setFont(fontFor(theme.text.topBarTitle));
  }
};

}  // namespace ui::qt
