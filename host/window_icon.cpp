#include "host/window_icon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSize>
#include <QString>

namespace host {

void useApplicationIcon() {
  // Looked up in the icon theme by the desktop entry's name, as the desktop's
  // launcher does, so that a user's icon theme (or an icon put in
  // ~/.local/share/icons) restyles the window too. The built-in copy is the
  // package's PNGs, one for each usual size, so that each is drawn crisp at 1x and
  // 2x without scaling and without loading an SVG renderer at start; the sizes are
  // given, so no file is read until a size is asked for.
  QIcon builtIn;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    builtIn.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
  }
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QGuiApplication::desktopFileName(), builtIn));
}

}  // namespace host
