#pragma once

// A page: the top bar across the top, the body below it, and the action button
// floating over the body's bottom-right corner. A layout of the window that holds
// it, not a widget of its own: one widget fewer, and nothing on the
// accessibility bus that a screen reader would have to step over.

#include <QGridLayout>
#include <QLayout>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>

#include "ui/controls/page_layout.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"

class QLayoutItem;

namespace ui::qt {

// The page's places on a grid of Qt's own, which does the measuring and the
// placing. Rows: the top bar, then the body's free space, the button's row and the
// margin below it; columns: the body's free space, the button's column and the
// margin right of it. The body spans everything below the bar, so the button lies
// over its bottom-right corner, 16 px in from both edges.
class PageLayoutEngine final : public QGridLayout {
  Q_OBJECT

 public:
  PageLayoutEngine();
  PageLayoutEngine(const PageLayoutEngine&) = delete;
  PageLayoutEngine& operator=(const PageLayoutEngine&) = delete;
  ~PageLayoutEngine() override = default;

  void setTopBar(WidgetOrLayout part) { put(topBar, part); }
  void setBody(WidgetOrLayout part) { put(body, part); }
  void setActionButton(WidgetOrLayout part);

  // Room for the button's band (its height and a margin on each side) at both
  // ends of the body's content, so that content at the top of the body, or in its
  // middle, stays clear of the button at the page's smallest size. The grid alone
  // would let the body's content reach down beside the button.
  [[nodiscard]] QSize sizeHint() const override { return withBands(QGridLayout::sizeHint()); }
  [[nodiscard]] QSize minimumSize() const override { return withBands(QGridLayout::minimumSize()); }

 private:
  enum Place : std::uint8_t { topBar, body, action };

  // A widget, or a child layout that its own element owns.
  struct Occupant {
    QPointer<QWidget> widget;
    QPointer<QLayout> layout;
  };

  void put(Place place, WidgetOrLayout part);
  [[nodiscard]] std::size_t placeOf(QLayoutItem& item) const;
  [[nodiscard]] QSize withBands(QSize size) const;

  std::array<Occupant, 3> _occupants{};
};

class PageLayoutRealiser final : public Realiser<PageLayoutRealiser, PageLayout, PageLayoutEngine> {
 public:
  static constexpr auto places =
      std::tuple{slot(&PageLayout::topBar, &PageLayoutEngine::setTopBar),
                 slot(&PageLayout::body, &PageLayoutEngine::setBody),
                 slot(&PageLayout::actionButton, &PageLayoutEngine::setActionButton)};
  static constexpr auto theme = paletteServes;
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<PageLayoutEngine> make(const ControlHandle& /*handle*/,
                                                       QObject& /*connections*/) const {
    return std::make_unique<PageLayoutEngine>();
  }
  void apply(PageLayoutEngine& /*made*/, const PageLayout* /*previous*/, const PageLayout& /*next*/,
             const ControlHandle& /*handle*/) const {}
};

}  // namespace ui::qt
