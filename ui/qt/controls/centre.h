#pragma once

// Centres its child in all the space it is given: a layout of the widget that
// holds it, not a widget of its own.

#include <QBoxLayout>
#include <memory>
#include <tuple>
#include <vector>

#include "ui/controls/centre.h"
#include "ui/qt/tree/box_place.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"

namespace ui::qt {

class CentreLayout final : public QVBoxLayout {
  Q_OBJECT

 public:
  CentreLayout() {
    setContentsMargins(16, 16, 16, 16);
    setSpacing(0);
  }

  void setChild(WidgetOrLayout child) {
    putInBox(*this, child, {.stretch = 1, .alignment = Qt::AlignCenter});
  }
};

class CentreRealiser final : public Realiser<CentreRealiser, Centre, CentreLayout> {
 public:
  static constexpr auto places = std::tuple{slot(&Centre::child, &CentreLayout::setChild)};
  static constexpr auto theme = paletteServes;
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<CentreLayout> make(const ControlHandle& /*handle*/,
                                                   QObject& /*connections*/) const {
    return std::make_unique<CentreLayout>();
  }
  void apply(CentreLayout& /*made*/, const Centre* /*previous*/, const Centre& /*next*/,
             const ControlHandle& /*handle*/) const {}
};

}  // namespace ui::qt
