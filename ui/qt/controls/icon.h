#pragma once

// One of the standard icons, drawn as a vector by whatever holds it (the action
// button draws its own): no widget of its own.

#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/painting.h"
#include "ui/qt/tree/realiser.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

class IconPainting final : public Painting {
  Q_OBJECT

 public:
  void setGlyph(IconGlyph glyph) {
    _glyph = glyph;
    emit changed();
  }
  [[nodiscard]] IconGlyph glyph() const { return _glyph; }

  // Centred in `area`, on a 24-unit grid scaled by Qt with the device pixel ratio.
  void paint(QPainter& painter, const QRectF& area, const QColor& colour) const override {
    const QPointF origin = area.center() - QPointF(grid / 2.0, grid / 2.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(_glyph).translated(origin), colour);
    painter.restore();
  }
  [[nodiscard]] QSize size() const override { return {grid, grid}; }

 private:
  static constexpr int grid = 24;

  static QPainterPath path(IconGlyph glyph) {
    QPainterPath shape;
    switch (glyph) {
      case IconGlyph::add:
        shape.addRect(QRectF(5, 11, 14, 2));
        shape.addRect(QRectF(11, 5, 2, 14));
        shape.setFillRule(Qt::WindingFill);
        break;
    }
    return shape;
  }

  IconGlyph _glyph = IconGlyph::add;
};

class IconRealiser final : public Realiser<IconRealiser, Icon, IconPainting> {
 public:
  static constexpr std::tuple<> places{};
  static constexpr auto theme = paletteServes;
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<IconPainting> make(const ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<IconPainting>();
  }

  void apply(IconPainting& icon, const Icon* previous, const Icon& next,
             const ControlHandle& /*handle*/) const {
    whenChanged(previous, next, &Icon::glyph, [&](IconGlyph glyph) { icon.setGlyph(glyph); });
  }
};

}  // namespace ui::qt
