#pragma once

// A GNOME desktop session around one run, started once the display is there: a
// private session bus whose activation environment holds the display and the
// desktop, and the desktop portal with its GTK back end already running. With the
// reading settings, what a user's GNOME desktop gives besides: the settings in dconf
// (GSettings), which the portal serves, and on X11 an XSETTINGS manager serving them
// as GNOME's settings daemon does.

#include <sys/types.h>

#include <string>
#include <vector>

#include "displays.h"
#include "reading_settings.h"

namespace bench {

// The directories that the runs' desktop sessions keep their files in: the session's
// runtime directory, and a home for its settings and data of its own, so that a run
// neither reads nor writes the user's. Made under /tmp, and removed with all below
// them unless a file system is still mounted there (the desktop portal's document
// store, if it did not end): then they are left as they are.
class SessionDirs {
 public:
  SessionDirs();
  SessionDirs(const SessionDirs&) = delete;
  SessionDirs& operator=(const SessionDirs&) = delete;
  SessionDirs(SessionDirs&&) = delete;
  SessionDirs& operator=(SessionDirs&&) = delete;
  ~SessionDirs();

  [[nodiscard]] const std::string& runtime() const { return _runtime; }
  [[nodiscard]] const std::string& config() const { return _config; }
  [[nodiscard]] const std::string& data() const { return _data; }

 private:
  std::string _runtime;
  std::string _home;
  std::string _config;
  std::string _data;
};

class DesktopSession {
 public:
  // With `giveSettings`, the session gives `reading`; the portal serves them before
  // the constructor returns.
  DesktopSession(const DisplayServer& display, bool giveSettings, const ReadingSettings& reading,
                 const SessionDirs& dirs);
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;
  DesktopSession(DesktopSession&&) = delete;
  DesktopSession& operator=(DesktopSession&&) = delete;
  // The services that the bus started go before it, each told to end: the document
  // portal unmounts its file system from the runtime directory as it ends.
  ~DesktopSession();

  // What a program started in the session has in its environment besides the
  // display: the desktop's variables, the bus, the session's own configuration.
  [[nodiscard]] std::vector<std::string> programVariables() const;

 private:
  void giveReadingSettings(const ReadingSettings& reading);
  void serveXSettings(const ReadingSettings& reading);
  void askThePortal(bool giveSettings, const ReadingSettings& reading) const;
  [[nodiscard]] std::vector<pid_t> services() const;
  void settle() const;

  const DisplayServer& _display;
  const SessionDirs& _dirs;
  std::vector<std::string> _env;
  pid_t _bus = -1;
  std::string _address;
  pid_t _xsettings = -1;
};

}  // namespace bench
