#pragma once

// The Qt platform theme that the user named (QT_QPA_PLATFORMTHEME), which Qt loads
// where the program leaves desktop settings on.

#include "ui/qt/desktop/settings_source.h"

namespace ui::qt {

// That theme's interface font, as it was when the application was made: Qt tells
// of no change to it. Qt applies the theme's caret itself.
class NamedThemeSource final : public SettingsSource {
  Q_OBJECT

 public:
  NamedThemeSource();
};

}  // namespace ui::qt
