#pragma once

// The display that one run is measured on, fresh for each run: a private Xvfb, or a
// headless Wayland compositor in a runtime directory of its own (Weston's, which
// like GNOME's leaves title bars to the program, or sway's, which draws them).

#include <sys/types.h>

#include <memory>
#include <string>

namespace bench {

class DisplayServer {
 public:
  // Xvfb at 1280x1024x24 on a display number of its own choosing.
  static std::unique_ptr<DisplayServer> startXvfb();
  // `kind` is "weston" or "sway".
  static std::unique_ptr<DisplayServer> startCompositor(const std::string& kind);

  DisplayServer(const DisplayServer&) = delete;
  DisplayServer& operator=(const DisplayServer&) = delete;
  DisplayServer(DisplayServer&&) = delete;
  DisplayServer& operator=(DisplayServer&&) = delete;
  // Ends the server, and removes a compositor's runtime directory.
  ~DisplayServer();

  [[nodiscard]] pid_t pid() const { return _pid; }
  [[nodiscard]] bool wayland() const { return _wayland; }
  // X11's ":N", or the Wayland socket's full path (a program reaches it from a
  // runtime directory of its own).
  [[nodiscard]] const std::string& name() const { return _name; }
  // DISPLAY=... or WAYLAND_DISPLAY=...
  [[nodiscard]] std::string variable() const;

 private:
  DisplayServer(pid_t pid, bool wayland, std::string name, std::string runtimeDir);

  pid_t _pid;
  bool _wayland;
  std::string _name;
  std::string _runtimeDir;  // the compositor's; empty for Xvfb
};

}  // namespace bench
