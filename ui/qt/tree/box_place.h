#pragma once

#include <QBoxLayout>

#include "ui/qt/tree/part.h"

namespace ui::qt {

// Where a setter puts its place's widget or layout in a box layout of its own:
// at `index` (-1, the end), with `stretch`, and a widget with `alignment`.
struct BoxPlace {
  int index = -1;
  int stretch = 0;
  Qt::Alignment alignment = {};
};

// For a setter that takes a WidgetOrLayout: puts the widget or the layout into
// `box` at `where`; an empty place puts nothing. The box takes it into its
// parent's layout, and the element that made it still owns it.
inline void putInBox(QBoxLayout& box, WidgetOrLayout child, BoxPlace where) {
  if (child.widget != nullptr) {
    box.insertWidget(where.index, child.widget, where.stretch, where.alignment);
  } else if (child.layout != nullptr) {
    box.insertLayout(where.index, child.layout, where.stretch);
  }
}

}  // namespace ui::qt
