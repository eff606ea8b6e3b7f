#pragma once

#include <QLayout>
#include <QObject>
#include <QWidget>
#include <memory>

#include "ui/qt/tree/painting.h"
#include "ui/qt/tree/painting_widget.h"
#include "ui/qt/tree/part.h"

namespace ui::qt {

// Takes a widget out of its window at once (hidden, and out of its parent and
// its parent's layout) and deletes it from the event loop, since it may be in the
// middle of delivering one of its own events.
struct DisposeWidget {
  void operator()(QWidget* widget) const;
};
using OwnedWidget = std::unique_ptr<QWidget, DisposeWidget>;

// What a control element owns: the one thing its realiser made, and the object
// that its connections are made on. Going, it ends those connections first, then
// takes what it made out of its parent: a layout is deleted at once (which takes
// it out of its parent layout), a widget is disposed of as above, and a
// painting goes with the widget made to draw it, if any.
class Realisation {
 public:
  Realisation() = default;
  Realisation(std::unique_ptr<QObject> connections, std::unique_ptr<QWidget> widget);
  Realisation(std::unique_ptr<QObject> connections, std::unique_ptr<QLayout> layout);
  // `paintingGetsWidget`: placed where only widgets go, so it gets a widget that
  // draws it.
  Realisation(std::unique_ptr<QObject> connections, std::unique_ptr<Painting> painting,
              bool paintingGetsWidget);
  Realisation(const Realisation&) = delete;
  Realisation& operator=(const Realisation&) = delete;
  Realisation(Realisation&& other) noexcept = default;
  Realisation& operator=(Realisation&& other) noexcept = default;
  ~Realisation();

  [[nodiscard]] Part part() const {
    return {_widget.get() != nullptr ? _widget.get() : _paintingWidget.get(), _layout.get(),
            _painting.get()};
  }

 private:
  // Destroyed in the reverse order: the connections end before anything goes.
  std::unique_ptr<Painting> _painting;
  OwnedWidget _paintingWidget;
  OwnedWidget _widget;
  std::unique_ptr<QLayout> _layout;
  std::unique_ptr<QObject> _connections;
};

}  // namespace ui::qt
