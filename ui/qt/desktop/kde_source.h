#pragma once

// KDE Plasma's settings, on X11 and Wayland alike: the kdeglobals files that
// Plasma writes them to.

#include <QFileSystemWatcher>
#include <QStringList>

#include "ui/qt/desktop/settings_source.h"

namespace ui::qt {

namespace desktop_formats {

// What kdeglobals files say (the user's first, then the system's): the General
// group's font and the KDE group's CursorBlinkRate.
[[nodiscard]] DesktopSettings fromKdeGlobals(const QStringList& files);

}  // namespace desktop_formats

// kdeglobals, the user's and the system's, read again whenever one is written.
class KdeSource final : public SettingsSource {
  Q_OBJECT

 public:
  KdeSource();

 private:
  void fileChanged(const QString& path);

  QStringList _files;  // the user's first
  QFileSystemWatcher _watcher;
};

}  // namespace ui::qt
