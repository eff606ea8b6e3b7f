#pragma once

// One of the standard icons, drawn as a vector by whatever holds it (the action
// button draws its own): no widget of its own.

#include <QSize>
#include <memory>
#include <tuple>

#include "ui/controls/icon.h"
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
  void paint(QPainter& painter, const QRectF& area, const QColor& colour) const override;
  [[nodiscard]] QSize size() const override { return {grid, grid}; }

 private:
  static constexpr int grid = 24;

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
