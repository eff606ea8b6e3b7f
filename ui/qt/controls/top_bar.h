#pragma once

// The bar across the top of a page, in the theme's primary colour; its title's
// text style is the default for what it holds.

#include <QWidget>
#include <memory>
#include <tuple>

#include "ui/controls/top_bar.h"
#include "ui/qt/tree/box_place.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"
#include "ui/theme.h"

class QEvent;
class QHBoxLayout;

namespace ui::qt {

class TopBarWidget final : public QWidget {
  Q_OBJECT

 public:
  TopBarWidget();

  void setTitle(WidgetOrLayout title) {
    putInBox(*_layout, title, {.stretch = 1, .alignment = Qt::AlignLeft | Qt::AlignVCenter});
  }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  static constexpr int height = 56;
  static constexpr int padding = 16;

  void fitHeightToFont();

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

  void theme(TopBarWidget& bar, const Theme& theme) const;
};

}  // namespace ui::qt
