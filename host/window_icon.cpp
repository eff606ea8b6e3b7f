#include "host/window_icon.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>
#include <array>

#include <malloc.h>

namespace host {

namespace {

// The sizes offered to the window manager in _NET_WM_ICON, each drawn for itself.
// Window managers and task bars read from 16 px (title bars, window menus) to
// 128 px (KWin reads 16, 32, 48, 64 and 128; mutter and libwnck scale whichever
// fits best to their own sizes; 24 is a task bar's size), and 16 to 64 also serve
// the smaller sizes at twice the scale. A 256 px picture would make up most of the property and
// of the decoded images that the program keeps, for no window manager that reads it.
constexpr std::array<int, 6> offeredSizes = {16, 24, 32, 48, 64, 128};
constexpr int largestOffered = offeredSizes.back();

// The copy built into the program, decoded by Qt's own PNG reader: with the format
// named and detection off, QImageReader does not load every installed image-format
// plugin (and libjpeg behind one of them) to ask each whether it reads the file.
QIcon builtInIcon() {
  QIcon icon;
  for (const int size : offeredSizes) {
    QImageReader reader(QStringLiteral(":/icons/%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImageReader(&reader));
  }
  return icon;
}

// The theme's pictures of the icon up to the largest size offered; a theme that has
// only larger ones gives one picture at that size, scaled down by Qt.
QIcon themeIconUpToLargestSize(const QIcon& themed) {
  QIcon icon;
  for (const QSize& size : themed.availableSizes()) {
    if (size.width() <= largestOffered && size.height() <= largestOffered) {
      icon.addPixmap(themed.pixmap(size));
    }
  }
  if (icon.isNull()) {
    icon.addPixmap(themed.pixmap(QSize(largestOffered, largestOffered)));
  }
  return icon;
}

void setApplicationIcon() {
  // Looked up in the icon theme by the desktop entry's name, as the desktop's
  // launcher does. With desktop settings off, that theme is Qt's fallback, hicolor,
  // where the package installs the icon, so an icon put in
  // ~/.local/share/icons/hicolor restyles the window too; the built-in PNGs are
  // decoded only when the theme has no such icon. PNGs rather than the SVG, so that
  // each size is drawn crisp without loading an SVG renderer.
  const QIcon themed = QIcon::fromTheme(QGuiApplication::desktopFileName());
  const bool inTheme = !themed.isNull() && !themed.availableSizes().isEmpty();
  QGuiApplication::setWindowIcon(inTheme ? themeIconUpToLargestSize(themed) : builtInIcon());
#ifdef __GLIBC__
  // Parsing the theme's index (QSettings builds a map of hicolor's 2,500 keys) and
  // decoding and converting the pictures leave about a megabyte of freed heap
  // scattered between live allocations, where malloc keeps it resident for good;
  // this hands those pages back to the kernel.
  malloc_trim(0);
#endif
}

// Reading the icon theme's index (Debian's hicolor one is 55 KB of settings) and
// handing the X server the icon's sizes cost several milliseconds of CPU, as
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
