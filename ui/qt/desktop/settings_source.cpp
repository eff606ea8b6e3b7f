/*
 * Stores differing settings before emitting `changed`, so slots calling `read` see them.
 */
#include "ui/qt/desktop/settings_source.h"

namespace ui::qt {

void SettingsSource::keep(const DesktopSettings& now) {
  if (now != _now) {
    _now = now;
    emit changed();
  }
}

}  // namespace ui::qt
