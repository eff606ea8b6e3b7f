/*
 * Shows a painting through a real widget, redrawn by Qt whenever the painting signals a change.
 */
#include "ui/qt/tree/painting_widget.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui::qt {

PaintingWidget::PaintingWidget(const Painting& painting) : _painting(&painting) {
  // The size is read once, here; `changed` repaints without asking for it again.
  setFixedSize(painting.size());
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Ends with either of the two.
  connect(&painting, &Painting::changed, this, qOverload<>(&QWidget::update));
}

void PaintingWidget::paintEvent(QPaintEvent* /*event*/) {
  if (_painting) {
    QPainter painter(this);
    _painting->paint(painter, QRectF(rect()), palette().color(QPalette::WindowText));
  }
}

}  // namespace ui::qt
