#pragma once

// The bar across the top of a page, in the theme's primary colour; its title's
// text style is the default for what it holds.

#include <QBoxLayout>
#include <QPalette>
#include <QWidget>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/control_handle.h"
#include "ui/qt/part.h"
#include "ui/qt/realiser.h"
#include "ui/qt/to_qt.h"

namespace ui::qt {

class TopBarWidget final : public QWidget {
  Q_OBJECT

 public:
  TopBarWidget() : _layout(new QHBoxLayout(this)) {
    _layout->setContentsMargins(16, 0, 16, 0);
    // Filled with its own Window colour wherever it stands: a widget takes its
    // parent's background role otherwise, a button's inside a button.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  void setTitle(WidgetOrLayout title) {
    if (QWidget* widget = title.widget) {
      _layout->addWidget(widget, 1, Qt::AlignLeft | Qt::AlignVCenter);
    } else if (title.layout != nullptr) {
      _layout->addLayout(title.layout, 1);
    }
  }

 private:
  QHBoxLayout* _layout;
};

class TopBarRealiser final : public Realiser<TopBarRealiser, TopBar, TopBarWidget> {
 public:
  static constexpr auto places = std::tuple{slot(&TopBar::title, &TopBarWidget::setTitle)};

  [[nodiscard]] std::unique_ptr<TopBarWidget> make(const ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<TopBarWidget>();
  }

  // Everything it takes comes from the theme: set when it is made, and when the
  // context changes.
  void apply(TopBarWidget& bar, const TopBar* previous, const TopBar& /*next*/,
             const ControlHandle& handle) const {
    if (previous == nullptr) {
      const Theme& theme = handle.context().theme();
      QPalette colours = bar.palette();
      colours.setColor(QPalette::Window, toQColor(theme.primary));
      colours.setColor(QPalette::WindowText, toQColor(theme.onPrimary));
      bar.setPalette(colours);
      bar.setFont(fontFor(bar.font(), theme.text.topBarTitle));
      ++probe().settingsApplied;
    }
  }
};

}  // namespace ui::qt
