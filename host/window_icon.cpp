#include "host/window_icon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>

namespace host {

namespace {

void setApplicationIcon() {
  // Looked up in the icon theme by the desktop entry's name, as the desktop's
  // launcher does, so that a user's icon theme (or an icon put in
  // ~/.local/share/icons) restyles the window too. The built-in copy is the
  // package's PNGs, one for each usual size, so that each is drawn crisp at 1x and
  // 2x without scaling and without loading an SVG renderer.
  QIcon builtIn;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    builtIn.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  }
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QGuiApplication::desktopFileName(), builtIn));
}

// Reading the icon theme's index (Debian's hicolor one is 55 KB of settings) and
// handing the X server every size of the icon cost several milliseconds of CPU, as
// much as a tenth of the start-up; none of it is needed for the first frame. So the
// icon is set just after the first window's first expose, whose painting Qt does
// while it handles that event.
class AfterFirstExpose final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
      QCoreApplication::instance()->removeEventFilter(this);
      QTimer::singleShot(0, QCoreApplication::instance(), &setApplicationIcon);
      deleteLater();
    }
    return false;
  }
};

}  // namespace

void useApplicationIcon() {
  // A Wayland compositor shows the icon of the desktop entry that the app id names;
  // Qt's Wayland client has no protocol to hand a window's icon over, so looking it
  // up there would cost memory and time for nothing.
  if (QGuiApplication::platformName() == QLatin1String("wayland")) {
    return;
  }
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new AfterFirstExpose(application));
}

}  // namespace host
