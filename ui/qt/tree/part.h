#pragma once

class QLayout;
class QWidget;

namespace ui::qt {

class Painting;

// A realised control as the place that holds it sees it: a widget or a layout,
// or a painting for its parent to draw. A painting in a place that holds only
// widgets comes with the widget that its realisation made to draw it. All null
// for an empty place. Nothing here is owned: each belongs to its element.
struct Part {
  QWidget* widget = nullptr;
  QLayout* layout = nullptr;
  Painting* painting = nullptr;

  [[nodiscard]] bool empty() const {
    return widget == nullptr && layout == nullptr && painting == nullptr;
  }
};

// What a place that holds only widgets and layouts is given. A setter that takes
// this, rather than a Part, tells the element tree to realise a painting there
// with a widget of its own.
struct WidgetOrLayout {
  QWidget* widget = nullptr;
  QLayout* layout = nullptr;
};

}  // namespace ui::qt
