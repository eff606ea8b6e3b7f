#pragma once

#include <QObject>
#include <QSize>

class QColor;
class QPainter;
class QRectF;

namespace ui::qt {

// Something that a widget draws: no widget of its own, so nothing on the
// accessibility bus and nothing to lay out. Whatever draws it holds a guarded
// pointer to it and repaints on `changed`; the painting's element owns it.
class Painting : public QObject {
  Q_OBJECT

 public:
  Painting() = default;
  Painting(const Painting&) = delete;
  Painting& operator=(const Painting&) = delete;
  ~Painting() override = default;

  virtual void paint(QPainter& painter, const QRectF& area, const QColor& colour) const = 0;
  [[nodiscard]] virtual QSize size() const = 0;

 signals:
  // What it draws has changed.
  void changed() const;  // NOLINT(readability-redundant-declaration): moc makes the body
};

}  // namespace ui::qt
