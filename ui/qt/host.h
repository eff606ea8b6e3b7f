#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <optional>

#include "ui/description.h"
#include "ui/qt/tree/process_settings.h"
#include "ui/start.h"

class QApplication;

namespace ui::qt {

class DesktopSettingsReader;
class ElementTree;
struct DesktopSettings;

struct HostSettings {
  const char* applicationName = "";  // settings paths, WM_CLASS
  const char* desktopFileName = "";  // Wayland app id, matches the .desktop file
  const char* version = "";
};

// The Qt application, the window that `start` fills, and the event loop. Makes
// the settings that belong to the whole process: the application's display name,
// its locale and text direction (as the root's shell describes them), the
// accessibility roles of the layer's widgets, what the user set on the desktop to
// read by (the application's font and the caret's blink; the reading settings
// reach the tree, where the theme follows them), and the icon theme that the
// desktop names, for the title bar that Qt draws. One per process at a time;
// `ui::start` reaches the newest one while it exists.
class Host final : private ProcessSettings, private Starter {
 public:
  // Makes the Qt application, or adopts the one that already exists (a test
  // runner's).
  Host(int& argc, char** argv, const HostSettings& settings = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  // Mounts `root` as the window's content and shows the first frame.
  void start(const Description& root) override;
  // Runs the event loop until the window is closed; the process's exit code.
  int run();

 private:
  void setApplicationTitle(const QString& title) override;
  void setApplicationLocale(const QLocale& locale) override;
  // Drops the tree, and the widgets that it queued for deletion with it.
  void dropTree();
  void follow(const DesktopSettings& settings);
  void followIconTheme(const std::optional<QString>& desktopIcons);

  std::unique_ptr<QApplication> _ownedApplication;
  std::unique_ptr<DesktopSettingsReader> _desktop;
  QFont _ownFont;         // the application's font before the desktop's was set
  int _ownFlashTime = 0;  // the caret's blink before the desktop's was set
  QString _ownIconTheme;  // the icon theme before the desktop's was set
  std::unique_ptr<ElementTree> _tree;
};

}  // namespace ui::qt
