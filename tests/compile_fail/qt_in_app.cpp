// Application code sees the layer's core only: a Qt widget header is not there.
#include <QWidget>

int widgets() {
  return sizeof(QWidget);
}
