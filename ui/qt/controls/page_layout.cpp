#include "ui/qt/controls/page_layout.h"

#include <QChildEvent>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QWidgetItem>
#include <utility>

namespace ui::qt {

namespace {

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

// The grid's rows and columns, and where each place's cell lies on it.
constexpr int margin = 16;
constexpr int barRow = 0;
constexpr int freeRow = 1;
constexpr int buttonRow = 2;
constexpr int marginRow = 3;
constexpr int freeColumn = 0;
constexpr int buttonColumn = 1;
constexpr int marginColumn = 2;
constexpr int columns = 3;

struct Cell {
  int row;
  int column;
  int rows;
  int columns;
  Qt::Alignment alignment;
};
constexpr std::array<Cell, 3> cells{{
    {barRow, 0, 1, columns, {}},
    {freeRow, 0, marginRow + 1 - freeRow, columns, {}},
    {buttonRow, buttonColumn, 1, 1, Qt::AlignRight | Qt::AlignBottom},
}};

}  // namespace

PageLayoutEngine::PageLayoutEngine() {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
  setRowStretch(freeRow, 1);
  setColumnStretch(freeColumn, 1);
  setRowMinimumHeight(marginRow, margin);
  setColumnMinimumWidth(marginColumn, margin);
}

void PageLayoutEngine::setActionButton(WidgetOrLayout part) {
  put(action, part);
  // It floats over the body, so it stays above everything there.
  if (part.widget != nullptr &&
      part.widget->findChild<KeptOnTop*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
    new KeptOnTop(*part.widget);  // owned by the widget
  }
}

// Qt numbers a grid's items in the order they were added, and the page's
// readers take them in the order of its places (top bar, body, action button),
// over the places that are filled: so all of them are taken out and added anew
// in that order. Only what is still in the grid goes back: a control that has
// left it (one on its way to deletion) stays out.
void PageLayoutEngine::put(Place place, WidgetOrLayout part) {
  std::array<QLayoutItem*, 3> items{};
  while (QLayoutItem* item = takeAt(0)) {
    if (const std::size_t held = placeOf(*item); held < items.size()) {
      items.at(held) = item;
    } else if (item->layout() == nullptr) {
      delete item;  // a widget's item, which this layout made; never the widget
    }
  }
  if (QLayoutItem* previous = std::exchange(items.at(place), nullptr);
      previous != nullptr && previous->layout() == nullptr) {
    delete previous;  // a child layout is its own element's
  }
  _occupants.at(place) = {part.widget, part.layout};
  if (part.widget != nullptr) {
    addChildWidget(part.widget);
    items.at(place) = new QWidgetItem(part.widget);  // the grid's from now on
  } else if (part.layout != nullptr) {
    items.at(place) = part.layout;
  }
  for (std::size_t index = 0; index < cells.size(); ++index) {
    if (QLayoutItem* item = items.at(index)) {
      // Taking a child layout out of a grid also ends its parenthood.
      if (QLayout* layout = item->layout(); layout != nullptr && layout->parent() != this) {
        addChildLayout(layout);
      }
      const Cell& cell = cells.at(index);
      addItem(item, cell.row, cell.column, cell.rows, cell.columns, cell.alignment);
    }
  }
}

// The place whose occupant this item holds; past the end if none.
std::size_t PageLayoutEngine::placeOf(QLayoutItem& item) const {
  for (std::size_t index = 0; index < _occupants.size(); ++index) {
    const Occupant& occupant = _occupants.at(index);
    if ((occupant.widget != nullptr && item.widget() == occupant.widget) ||
        (occupant.layout != nullptr && item.layout() == occupant.layout)) {
      return index;
    }
  }
  return _occupants.size();
}

QSize PageLayoutEngine::withBands(QSize size) const {
  const Occupant& button = _occupants.at(action);
  const QLayoutItem* item = nullptr;
  if (button.widget != nullptr) {
    item = itemAt(indexOf(button.widget));
  } else if (button.layout != nullptr) {
    item = button.layout;
  }
  if (item != nullptr) {
    size.rheight() += 2 * (item->sizeHint().height() + 2 * margin);
  }
  return size;
}

}  // namespace ui::qt

#include "page_layout.moc"
