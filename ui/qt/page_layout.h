#pragma once

// A page: the top bar across the top, the body below it, and the action button
// floating over the body's bottom-right corner. A layout of the window that holds
// it, not a widget of its own: one widget fewer, and nothing on the
// accessibility bus that a screen reader would have to step over.

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "ui/controls.h"
#include "ui/qt/control_handle.h"
#include "ui/qt/part.h"
#include "ui/qt/realiser.h"

namespace ui::qt {

// Keeps a floating widget above the other children of its parent: raised as it
// is put in place, and again whenever another widget joins that parent (a control
// that a later rebuild brings into the body). A child of the widget, so it goes
// with it.
class KeptOnTop final : public QObject {
  Q_OBJECT

 public:
  explicit KeptOnTop(QWidget& widget) : QObject(&widget), _widget(&widget) {
    widget.installEventFilter(this);
    watch(widget.parentWidget());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _widget && event->type() == QEvent::ParentChange) {
      watch(_widget->parentWidget());
    } else if (watched == _parent && event->type() == QEvent::ChildAdded &&
               static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
      _widget->raise();
    }
    return false;
  }

 private:
  void watch(QWidget* parent) {
    if (_parent) {
      _parent->removeEventFilter(this);
    }
    _parent = parent;
    if (_parent) {
      _parent->installEventFilter(this);
      _widget->raise();
    }
  }

  QWidget* _widget;  // this object's parent
  QPointer<QWidget> _parent;
};

class PageLayoutEngine final : public QLayout {
  Q_OBJECT

 public:
  PageLayoutEngine() {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
  }
  PageLayoutEngine(const PageLayoutEngine&) = delete;
  PageLayoutEngine& operator=(const PageLayoutEngine&) = delete;
  ~PageLayoutEngine() override = default;

  void setTopBar(WidgetOrLayout part) { put(topBar, part); }
  void setBody(WidgetOrLayout part) { put(body, part); }
  void setActionButton(WidgetOrLayout part) {
    put(action, part);
    // It floats over the body, so it stays above everything there.
    if (part.widget != nullptr &&
        part.widget->findChild<KeptOnTop*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
      new KeptOnTop(*part.widget);  // owned by the widget
    }
  }

  // QLayout
  void addItem(QLayoutItem* item) override {
    // Only reached through Qt's own calls; a page's places are named. The item is
    // this layout's from now on: it takes the first empty place, and is deleted
    // at once, without a word, when every place is taken.
    std::unique_ptr<QLayoutItem> owned(item);
    for (Occupant& place : _places) {
      if (place.item() == nullptr) {
        place.widgetItem = std::move(owned);
        return;
      }
    }
  }
  // Qt reads a layout's items as 0 to count() - 1, every one of them there, and
  // some of its loops stop at the first null: the items are numbered as they
  // come, over the places that are filled.
  [[nodiscard]] int count() const override {
    return static_cast<int>(std::ranges::count_if(
        _places, [](const Occupant& place) { return place.item() != nullptr; }));
  }
  [[nodiscard]] QLayoutItem* itemAt(int index) const override {
    const std::size_t place = placeOf(index);
    return place < _places.size() ? _places.at(place).item() : nullptr;
  }
  // Hands a widget's item over to the caller, as Qt expects; a child layout stays
  // its element's.
  QLayoutItem* takeAt(int index) override {
    const std::size_t place = placeOf(index);
    if (place >= _places.size()) {
      return nullptr;
    }
    Occupant& occupant = _places.at(place);
    QLayoutItem* item = occupant.widgetItem ? occupant.widgetItem.release()
                                            : std::exchange(occupant.layout, nullptr);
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
    if (QLayoutItem* bar = _places[topBar].item()) {
      const int height = bar->sizeHint().height();
      bar->setGeometry(QRect(area.left(), top, area.width(), height));
      top += height;
    }
    if (QLayoutItem* content = _places[body].item()) {
      content->setGeometry(QRect(area.left(), top, area.width(), area.bottom() + 1 - top));
    }
    if (QLayoutItem* button = _places[action].item()) {
      const QSize size = button->sizeHint();
      button->setGeometry(QRect(area.right() + 1 - size.width() - margin,
                                area.bottom() + 1 - size.height() - margin, size.width(),
                                size.height()));
    }
  }

 private:
  enum Place : std::uint8_t { topBar, body, action };
  static constexpr int margin = 16;

  // A widget's item, which this layout made and owns, or a child layout, which
  // its own element owns.
  struct Occupant {
    std::unique_ptr<QLayoutItem> widgetItem;
    QLayout* layout = nullptr;

    [[nodiscard]] QLayoutItem* item() const {
      return widgetItem ? widgetItem.get() : static_cast<QLayoutItem*>(layout);
    }
  };

  // The place of the filled item numbered `index`; past the end if there is none.
  [[nodiscard]] std::size_t placeOf(int index) const {
    for (std::size_t place = 0; place < _places.size() && index >= 0; ++place) {
      if (_places.at(place).item() != nullptr && index-- == 0) {
        return place;
      }
    }
    return _places.size();
  }

  void put(Place place, WidgetOrLayout part) {
    Occupant& occupant = _places.at(place);
    occupant = {};  // an empty item: its occupant has already gone
    if (part.widget != nullptr) {
      addChildWidget(part.widget);
      occupant.widgetItem = std::make_unique<QWidgetItem>(part.widget);
    } else if (part.layout != nullptr) {
      addChildLayout(part.layout);
      occupant.layout = part.layout;
    }
    invalidate();
  }

  [[nodiscard]] QSize measure(QSize (QLayoutItem::*size)() const) const {
    QSize total(0, 0);  // not QSize(), which is -1 by -1
    for (const Place place : {topBar, body}) {
      if (const QLayoutItem* item = _places.at(place).item()) {
        const QSize s = (item->*size)();
        total.setWidth(std::max(total.width(), s.width()));
        total.rheight() += s.height();
      }
    }
    if (const QLayoutItem* button = _places.at(action).item()) {
      // Room for the button's band (its height and a margin on each side) at both
      // ends of the body's content, so that content at the top of the body, or in
      // its middle, stays clear of the button at the page's smallest size.
      total.rheight() += 2 * (button->sizeHint().height() + 2 * margin);
    }
    return total;
  }

  std::array<Occupant, 3> _places{};
};

class PageLayoutRealiser final : public Realiser<PageLayoutRealiser, PageLayout, PageLayoutEngine> {
 public:
  static constexpr auto places =
      std::tuple{slot(&PageLayout::topBar, &PageLayoutEngine::setTopBar),
                 slot(&PageLayout::body, &PageLayoutEngine::setBody),
                 slot(&PageLayout::actionButton, &PageLayoutEngine::setActionButton)};

  [[nodiscard]] std::unique_ptr<PageLayoutEngine> make(const ControlHandle& /*handle*/,
                                                       QObject& /*connections*/) const {
    return std::make_unique<PageLayoutEngine>();
  }
  void apply(PageLayoutEngine& /*made*/, const PageLayout* /*previous*/, const PageLayout& /*next*/,
             const ControlHandle& /*handle*/) const {}
};

}  // namespace ui::qt
