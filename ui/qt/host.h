#pragma once

#include <memory>

#include "ui/description.h"

class QApplication;

namespace ui::qt {

class ElementTree;

struct HostSettings {
  const char* applicationName = "corvale-demo";  // settings paths, WM_CLASS
  const char* desktopFileName = "";              // Wayland app id, matches the .desktop file
  const char* version = "";
};

// The host program: the Qt application, the window that `start` fills, and the
// event loop. One per process at a time; `start` reaches it through `current()`.
class Host {
 public:
  // Makes the Qt application, or adopts the one that already exists (a test
  // runner's). Exits with a clear message when there is no display to open.
  Host(int& argc, char** argv, const HostSettings& settings = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  // Mounts `root` as the window's content and shows the first frame.
  void start(const Description& root);
  // Runs the event loop until the window is closed; the process's exit code.
  int run();

  [[nodiscard]] ElementTree* tree() const { return _tree.get(); }
  [[nodiscard]] static Host* current();

 private:
  std::unique_ptr<QApplication> _ownedApplication;
  std::unique_ptr<ElementTree> _tree;
};

}  // namespace ui::qt
