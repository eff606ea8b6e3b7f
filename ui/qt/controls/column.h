#pragma once

// Lays its children out from top to bottom, centred both ways: a layout of the
// widget that holds it, not a widget of its own.

#include <QBoxLayout>
#include <cstddef>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/controls/column.h"
#include "ui/qt/tree/box_place.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"

namespace ui::qt {

class ColumnLayout final : public QVBoxLayout {
  Q_OBJECT

 public:
  ColumnLayout() {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(12);
    addStretch(1);
    addStretch(1);
  }

  // Place n sits after the leading stretch, at index n + 1. Places are filled in
  // order, so every place before it is there.
  void place(std::size_t index, WidgetOrLayout child) {
    putInBox(*this, child, {.index = static_cast<int>(index) + 1, .alignment = Qt::AlignHCenter});
  }
};

class ColumnRealiser final : public Realiser<ColumnRealiser, Column, ColumnLayout> {
 public:
  static constexpr auto places = std::tuple{slot(&Column::children, &ColumnLayout::place)};
  static constexpr auto theme = paletteServes;
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<ColumnLayout> make(const ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<ColumnLayout>();
  }
  void apply(ColumnLayout& /*made*/, const Column* /*previous*/, const Column& /*next*/,
             const ControlHandle& /*handle*/) const {}
};

}  // namespace ui::qt
