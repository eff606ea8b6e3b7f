#include "ui/qt/realiser.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui::qt {

namespace {

// Takes `widget` out of its window at once (out of its parent's layout too) and
// deletes it from the event loop.
void dispose(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

class StandalonePainting final : public QWidget {
 public:
  explicit StandalonePainting(const Painting& painting) : _painting(painting) {
    setFixedSize(painting.size());
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    _painting.paint(painter, QRectF(rect()), palette().color(QPalette::WindowText));
  }

 private:
  const Painting& _painting;
};

}  // namespace

Painting::~Painting() {
  if (_standalone) {
    dispose(_standalone);
  }
}

QWidget* Painting::standalone() {
  if (!_standalone) {
    _standalone = new StandalonePainting(*this);
    _drawnBy = _standalone;
  }
  return _standalone;
}

Realisation::~Realisation() {
  if (_widget) {
    dispose(_widget);
  }
  // A layout gets no input of its own, so it goes at once; deleting it takes it
  // out of its parent layout or widget.
  delete _layout.data();
}

}  // namespace ui::qt
