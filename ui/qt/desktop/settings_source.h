#pragma once

// What a desktop says that the page follows, and what every place where a desktop
// keeps it does alike.

#include <QObject>
#include <QString>
#include <optional>

#include "ui/reading_settings.h"

namespace ui::qt {

struct DesktopSettings {
  ReadingSettings reading;
  // The caret's blink cycle in milliseconds, 0 for a steady caret; none leaves Qt's.
  std::optional<int> cursorFlashTime;
  // The icon theme that the desktop names, for the title bar that Qt draws; none
  // leaves Qt's.
  std::optional<QString> iconTheme;

  friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// One place where the session keeps the user's settings (XSETTINGS, kdeglobals,
// the settings portal, a named Qt platform theme), or all of them together (the
// reader). Each reads its own format, when it is made and whenever its place tells
// of a change, and hands what it read to `keep`: what it says now, and word of each
// change, are kept here alike for all.
class SettingsSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // What it said when last read; nothing set before it has read.
  [[nodiscard]] const DesktopSettings& read() const { return _now; }

 signals:
  // It was read again and says something else now.
  void changed();

 protected:
  // What it says now: kept, and told as `changed` where it is not what was kept.
  void keep(const DesktopSettings& now);

 private:
  DesktopSettings _now;
};

}  // namespace ui::qt
