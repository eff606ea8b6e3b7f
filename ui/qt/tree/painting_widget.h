#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/qt/tree/painting.h"

namespace ui::qt {

// A painting placed where only widgets go: a small widget of the painting's own
// realisation that draws it, transparent to the mouse. It holds the painting by a
// guarded pointer, so it draws nothing once the painting is gone.
class PaintingWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit PaintingWidget(const Painting& painting);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<const Painting> _painting;
};

}  // namespace ui::qt
