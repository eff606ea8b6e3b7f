#pragma once

// The page as a competent developer writes it by hand with Qt Widgets: one window,
// a few layouts, a slot that raises the count. The benchmarks compare the
// application against this, so it is kept plain and direct: nothing in it is
// slowed down, and nothing in it is tuned for start-up either.

#include <QWidget>

class QLabel;
class QAbstractButton;

namespace baseline {

class Window final : public QWidget {
 public:
  Window();

  [[nodiscard]] QLabel* count() const { return _count; }
  [[nodiscard]] QAbstractButton* button() const { return _button; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* _count = nullptr;
  QAbstractButton* _button = nullptr;
  qint64 _presses = 0;
};

}  // namespace baseline
