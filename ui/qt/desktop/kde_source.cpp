#include "ui/qt/desktop/kde_source.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>

#include "ui/qt/desktop/desktop_formats.h"

namespace ui::qt {

DesktopSettings desktop_formats::fromKdeGlobals(const QStringList& files) {
  DesktopSettings desktop;
  bool fontRead = false;
  bool blinkRead = false;
  for (const QString& file : files) {
    const QSettings settings(file, QSettings::IniFormat);
    // QSettings reads a comma-separated value as a list.
    if (const QVariant font = settings.value(QStringLiteral("font")); !fontRead && font.isValid()) {
      desktop.reading.font = fontFromQt(font.toStringList().join(QLatin1Char(',')));
      fontRead = true;
    }
    if (const QVariant rate = settings.value(QStringLiteral("KDE/CursorBlinkRate"));
        !blinkRead && rate.isValid()) {
      bool isNumber = false;
      const int milliseconds = rate.toInt(&isNumber);
      if (isNumber) {
        // As Plasma's own programs take it: 0 is steady, others within 0.2 to 2 s.
        desktop.cursorFlashTime =
            milliseconds > 0 ? caretCycle(std::clamp(milliseconds, 200, 2000)) : 0;
      }
      blinkRead = true;
    }
  }
  return desktop;
}

KdeSource::KdeSource()
    : _files(QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                       QStringLiteral("kdeglobals"))) {
  keep(desktop_formats::fromKdeGlobals(_files));
  if (!_files.isEmpty()) {
    _watcher.addPaths(_files);
  }
  connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &KdeSource::fileChanged);
}

void KdeSource::fileChanged(const QString& path) {
  // Written anew and renamed into place, the file is another one, which the
  // watcher no longer watches.
  if (QFileInfo::exists(path) && !_watcher.files().contains(path)) {
    _watcher.addPath(path);
  }
  keep(desktop_formats::fromKdeGlobals(_files));
}

}  // namespace ui::qt
