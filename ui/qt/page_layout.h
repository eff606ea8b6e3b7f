#pragma once

// A page: the top bar across the top, the body below it, and the action button
// floating over the body's bottom-right corner. A layout of the window that holds
// it, not a widget of its own: one widget fewer, and nothing on the
// accessibility bus that a screen reader would have to step over.

#include <QLayout>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "ui/controls.h"
#include "ui/qt/realiser.h"

namespace ui::qt {

class PageLayoutEngine final : public QLayout {
 public:
  PageLayoutEngine() {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
  }
  PageLayoutEngine(const PageLayoutEngine&) = delete;
  PageLayoutEngine& operator=(const PageLayoutEngine&) = delete;
  ~PageLayoutEngine() override {
    for (QLayoutItem*& item : _items) {
      delete std::exchange(item, nullptr);
    }
  }

  void setTopBar(Part part) { put(topBar, part); }
  void setBody(Part part) { put(body, part); }
  void setActionButton(Part part) { put(action, part); }

  // QLayout
  void addItem(QLayoutItem* item) override {
    // Only reached through Qt's own calls; a page's places are named.
    for (QLayoutItem*& place : _items) {
      if (place == nullptr) {
        place = item;
        return;
      }
    }
    delete item;
  }
  // Qt reads a layout's items as 0 to count() - 1, every one of them there, and
  // some of its loops stop at the first null: the items are numbered as they
  // come, over the places that are filled.
  [[nodiscard]] int count() const override {
    return static_cast<int>(
        std::ranges::count_if(_items, [](const QLayoutItem* item) { return item != nullptr; }));
  }
  [[nodiscard]] QLayoutItem* itemAt(int index) const override {
    const std::size_t place = placeOf(index);
    return place < _items.size() ? _items.at(place) : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    const std::size_t place = placeOf(index);
    if (place >= _items.size()) {
      return nullptr;
    }
    QLayoutItem* item = std::exchange(_items.at(place), nullptr);
    invalidate();
    return item;
  }
  [[nodiscard]] Qt::Orientations expandingDirections() const override {
    return Qt::Horizontal | Qt::Vertical;
  }
  [[nodiscard]] QSize sizeHint() const override { return measure(&QLayoutItem::sizeHint); }
  [[nodiscard]] QSize minimumSize() const override { return measure(&QLayoutItem::minimumSize); }

  void setGeometry(const QRect& area) override {
    QLayout::setGeometry(area);
    int top = area.top();
    if (QLayoutItem* bar = _items[topBar]) {
      const int height = bar->sizeHint().height();
      bar->setGeometry(QRect(area.left(), top, area.width(), height));
      top += height;
    }
    if (QLayoutItem* content = _items[body]) {
      content->setGeometry(QRect(area.left(), top, area.width(), area.bottom() + 1 - top));
    }
    if (QLayoutItem* button = _items[action]) {
      const QSize size = button->sizeHint();
      button->setGeometry(QRect(area.right() + 1 - size.width() - margin,
                                area.bottom() + 1 - size.height() - margin, size.width(),
                                size.height()));
      // Above everything in the body, including controls made after it.
      if (QWidget* widget = button->widget()) {
        widget->raise();
      }
    }
  }

 private:
  enum Place : std::size_t { topBar, body, action };
  static constexpr int margin = 16;

  // The place of the filled item numbered `index`; past the end if there is none.
  [[nodiscard]] std::size_t placeOf(int index) const {
    for (std::size_t place = 0; place < _items.size() && index >= 0; ++place) {
      if (_items.at(place) != nullptr && index-- == 0) {
        return place;
      }
    }
    return _items.size();
  }

  void put(Place place, Part part) {
    QLayoutItem*& item = _items.at(place);
    delete std::exchange(item, nullptr);  // an empty item: its occupant has already gone
    if (QWidget* widget = widgetOf(part)) {
      addChildWidget(widget);
      item = new QWidgetItem(widget);
    } else if (part.layout != nullptr) {
      addChildLayout(part.layout);
      item = part.layout;
    }
    invalidate();
  }

  [[nodiscard]] QSize measure(QSize (QLayoutItem::*size)() const) const {
    QSize total(0, 0);  // not QSize(), which is -1 by -1
    for (const Place place : {topBar, body}) {
      if (const QLayoutItem* item = _items.at(place)) {
        const QSize s = (item->*size)();
        total.setWidth(std::max(total.width(), s.width()));
        total.rheight() += s.height();
      }
    }
    if (const QLayoutItem* button = _items.at(action)) {
      // Room for the button below the body's content, so it never covers the field.
      // The body centres its content, so only half of what is added ends up below it.
      total.rheight() += 2 * (button->sizeHint().height() + 2 * margin);
    }
    return total;
  }

  std::array<QLayoutItem*, 3> _items{};
};

class PageLayoutRealiser final : public Realiser<PageLayoutRealiser, PageLayout, PageLayoutEngine> {
 public:
  static constexpr auto places =
      std::tuple{slot(&PageLayout::topBar, &PageLayoutEngine::setTopBar),
                 slot(&PageLayout::body, &PageLayoutEngine::setBody),
                 slot(&PageLayout::actionButton, &PageLayoutEngine::setActionButton)};
};

}  // namespace ui::qt
