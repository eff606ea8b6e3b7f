/*
 * Holds and tears down what one control was realised as, widgets by deferred deletion, the rest at
 * once.
 */
#include "ui/qt/tree/realisation.h"

#include <utility>

namespace ui::qt {

void DisposeWidget::operator()(QWidget* widget) const {
  widget->hide();
  // Without a parent, it survives that parent's deletion until the event loop reaches it.
  widget->setParent(nullptr);
  widget->deleteLater();
}

Realisation::Realisation(std::unique_ptr<QObject> connections, std::unique_ptr<QWidget> widget)
    : _widget(widget.release()), _connections(std::move(connections)) {}

Realisation::Realisation(std::unique_ptr<QObject> connections, std::unique_ptr<QLayout> layout)
    : _layout(std::move(layout)), _connections(std::move(connections)) {}

// The widget is built from `_painting`, which is declared, and so initialised, before
// `_paintingWidget`.
Realisation::Realisation(std::unique_ptr<QObject> connections, std::unique_ptr<Painting> painting,
                         bool paintingGetsWidget)
    : _painting(std::move(painting)),
      _paintingWidget(paintingGetsWidget ? new PaintingWidget(*_painting) : nullptr),
      _connections(std::move(connections)) {}

Realisation::~Realisation() {
  // Explicit, since the order is the point: connections, then the layout, then
  // the widgets, then the painting.
  _connections.reset();
  _layout.reset();
  _widget.reset();
  // Only queued for deletion, so it outlives the painting reset next; its guarded pointer then
  // turns null.
  _paintingWidget.reset();
  _painting.reset();
}

}  // namespace ui::qt
