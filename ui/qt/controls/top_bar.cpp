#include "ui/qt/controls/top_bar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPalette>
#include <algorithm>

#include "ui/qt/tree/to_qt.h"

namespace ui::qt {

TopBarWidget::TopBarWidget() : _layout(new QHBoxLayout(this)) {
  _layout->setContentsMargins(padding, 0, padding, 0);
  // Filled with its own Window colour wherever it stands: a widget takes its
  // parent's background role otherwise, a button's inside a button.
  setBackgroundRole(QPalette::Window);
  setAutoFillBackground(true);
  fitHeightToFont();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TopBarWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    fitHeightToFont();
  }
  QWidget::changeEvent(event);
}

// 56 px, or taller where a larger title needs it: a line of the title's font
// with the same room above and below it as at either end.
void TopBarWidget::fitHeightToFont() {
  setFixedHeight(std::max(height, fontMetrics().height() + (2 * padding)));
}

void TopBarRealiser::theme(TopBarWidget& bar, const Theme& theme) const {
  QPalette colours = bar.palette();
  colours.setColor(QPalette::Window, toQColor(theme.primary));
  colours.setColor(QPalette::WindowText, toQColor(theme.onPrimary));
  bar.setPalette(colours);
  bar.setFont(fontFor(theme.text.topBarTitle));
}

}  // namespace ui::qt
