/*
 * Draws an icon by building its outline on a fixed grid, moving it to the middle of the given area
 * and filling it in one colour.
 */
#include "ui/qt/controls/icon.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace ui::qt {

namespace {

// The glyph's outline on the 24-unit grid.
QPainterPath path(IconGlyph glyph) {
  QPainterPath shape;
  switch (glyph) {
    case IconGlyph::add:
      shape.addRect(QRectF(5, 11, 14, 2));
      shape.addRect(QRectF(11, 5, 2, 14));
      // The bars cross in the square from 11 to 13, which odd-even filling, a path's default,
      // would leave empty.
      shape.setFillRule(Qt::WindingFill);
      break;
  }
  return shape;
}

}  // namespace

void IconPainting::paint(QPainter& painter, const QRectF& area, const QColor& colour) const {
  const QPointF origin = area.center() - QPointF(grid / 2.0, grid / 2.0);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path(_glyph).translated(origin), colour);
  painter.restore();
}

}  // namespace ui::qt
