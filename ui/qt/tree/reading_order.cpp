#include "ui/qt/tree/reading_order.h"

#include <QLayout>
#include <QObject>
#include <QWidget>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ui/probe.h"

namespace ui::qt::detail {

namespace {

// The widgets under `widget`, `widget` first, in the order its layouts place them.
void inLayoutOrder(QWidget* widget, std::vector<QWidget*>& out);

void inLayoutOrder(const QLayout* layout, std::vector<QWidget*>& out) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item == nullptr) {
      continue;
    }
    if (QWidget* widget = item->widget()) {
      inLayoutOrder(widget, out);
    } else if (const QLayout* inner = item->layout()) {
      inLayoutOrder(inner, out);
    }
  }
}

void inLayoutOrder(QWidget* widget, std::vector<QWidget*>& out) {
  out.push_back(widget);
  if (const QLayout* layout = widget->layout()) {
    inLayoutOrder(layout, out);
  }
}

}  // namespace

void walkInReadingOrder(QWidget* window) {
  ++probe().readingOrderWalks;
  std::vector<QWidget*> order;
  inLayoutOrder(window, order);
  // Qt threads only widgets that take focus, and does not move the first of them
  // to the front from the widget before it (Qt 6.4); so the thread starts at the
  // window, which takes focus for as long as that lasts.
  const Qt::FocusPolicy windowPolicy = window->focusPolicy();
  window->setFocusPolicy(Qt::TabFocus);
  QWidget* previous = window;
  for (QWidget* widget : order) {
    if (widget != window && widget->focusPolicy() != Qt::NoFocus) {
      QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
  }
  window->setFocusPolicy(windowPolicy);
  // Each parent's children in reading order, parents in reading order too.
  std::vector<std::pair<QObject*, std::vector<QWidget*>>> byParent;
  std::unordered_map<const QObject*, std::size_t> indexOf;
  for (QWidget* widget : order) {
    if (widget == window) {
      continue;
    }
    const auto [entry, added] = indexOf.try_emplace(widget->parent(), byParent.size());
    if (added) {
      byParent.emplace_back(widget->parent(), std::vector<QWidget*>{});
    }
    byParent[entry->second].second.push_back(widget);
  }
  const std::unordered_set<const QObject*> placed(order.begin(), order.end());
  for (const auto& [parent, inOrder] : byParent) {
    std::vector<QWidget*> listed;
    for (QObject* child : parent->children()) {
      if (placed.contains(child)) {
        listed.push_back(static_cast<QWidget*>(child));
      }
    }
    if (listed != inOrder) {
      for (QWidget* widget : inOrder) {
        widget->raise();
      }
    }
  }
}

}  // namespace ui::qt::detail
