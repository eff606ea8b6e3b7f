#pragma once

// What the user set on the desktop for reading the screen (the interface font, Large
// Text, high contrast), for the caret, and the icon theme that it names, read where
// each kind of session keeps them, without loading a desktop theme plugin for it.

#include <memory>

#include "ui/qt/desktop/settings_source.h"

namespace ui::qt {

class PortalSource;

// Reads the desktop's settings once the application exists, and says when they
// change. The one place where the session's source is chosen (docs/design.md has
// why):
// - wherever the program leaves desktop settings on (the user named a Qt platform
//   theme, which Qt then loads): that theme;
// - KDE Plasma, on X11 and Wayland: kdeglobals, the files Plasma writes them to;
// - other X11 sessions: XSETTINGS, which GNOME's, Xfce's, MATE's and Cinnamon's
//   settings daemons serve to every program on the display;
// - GNOME-like Wayland sessions: the desktop's settings portal, on the session bus.
// Over whichever leads, the portal's contrast, wherever a portal runs. Offscreen,
// and where none of these is there, nothing is set. What it hands on, and tells of
// as `changed`, is everything the host follows, the icon theme included.
class DesktopSettingsReader final : public SettingsSource {
  Q_OBJECT

 public:
  explicit DesktopSettingsReader(QObject* parent = nullptr);
  DesktopSettingsReader(const DesktopSettingsReader&) = delete;
  DesktopSettingsReader& operator=(const DesktopSettingsReader&) = delete;
  ~DesktopSettingsReader() override;

  // The settings, once the portal has answered. The portal may still be starting
  // when the first window is made (the session bus starts it on first use): this
  // waits up to 1.5 s for its answer, and a later answer comes as `changed`, as
  // does every change after.
  [[nodiscard]] DesktopSettings waitForSettings();

 private:
  // The lead's settings with the portal's contrast over them.
  [[nodiscard]] DesktopSettings combined() const;

  std::unique_ptr<SettingsSource> _own;   // the session's own source, where the portal is not
  std::unique_ptr<PortalSource> _portal;  // null off a desktop
  SettingsSource* _lead = nullptr;        // one of the two, or none
};

}  // namespace ui::qt
