#pragma once

// What a desktop says for reading the screen and for the caret, and the shape of
// every place where a desktop keeps it.

#include <QObject>
#include <optional>

#include "ui/theme.h"

namespace ui::qt {

struct DesktopSettings {
  ReadingSettings reading;
  // The caret's blink cycle in milliseconds, 0 for a steady caret; none leaves Qt's.
  std::optional<int> cursorFlashTime;

  friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// One place where the session keeps the user's settings (XSETTINGS, kdeglobals,
// the settings portal, a named Qt platform theme): what it says now, read when it
// is made and again whenever it tells of a change, and word of each change.
class SettingsSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // What it said when last read.
  [[nodiscard]] virtual DesktopSettings read() const = 0;

 signals:
  // It was read again and says something else now.
  void changed();
};

}  // namespace ui::qt
