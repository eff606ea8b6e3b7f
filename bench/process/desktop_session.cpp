#include "desktop_session.h"

#include <X11/Xlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "basics.h"
#include "children.h"
#include "process_sampling.h"

namespace bench {

namespace {

std::string madeDirectory(const char* prefix) {
  std::string dir = std::string("/tmp/") + prefix + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    fail("cannot make a directory in /tmp");
  }
  return dir;
}

void removeUnlessMounted(const std::string& dir) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string point;
    for (int i = 0; i < 5; ++i) {
      fields >> point;
    }
    if (point == dir || point.rfind(dir + "/", 0) == 0) {
      std::fprintf(stderr, "corvale-process-bench: %s is still mounted; %s is left in place\n",
                   point.c_str(), dir.c_str());
      return;
    }
  }
  std::error_code error;
  std::filesystem::remove_all(dir, error);
}

// Whether a client holds the display's selection `name`: an XSETTINGS manager holds
// _XSETTINGS_S0 while it serves the settings.
bool selectionOwned(const std::string& display, const char* name) {
  ::Display* connection = XOpenDisplay(display.c_str());
  if (connection == nullptr) {
    fail("cannot open display " + display);
  }
  const bool owned = XGetSelectionOwner(connection, XInternAtom(connection, name, False)) != None;
  XCloseDisplay(connection);
  return owned;
}

// A private session bus, as a desktop session has one. What it starts on demand
// (dconf's service, the desktop portal) inherits `env`, as a session's start-up
// hands the display and the desktop to the bus's activation environment.
std::pair<pid_t, std::string> startSessionBus(std::vector<std::string> env) {
  return startAndReadLine({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"},
                          "dbus-daemon did not start (is the dbus-daemon package installed?)",
                          &env);
}

}  // namespace

SessionDirs::SessionDirs()
    : _runtime(madeDirectory("corvale-bench")),
      _home(madeDirectory("corvale-bench-home")),
      _config(_home + "/config"),
      _data(_home + "/data") {
  mkdir(_config.c_str(), 0700);
  mkdir(_data.c_str(), 0700);
}

SessionDirs::~SessionDirs() {
  removeUnlessMounted(_runtime);
  removeUnlessMounted(_home);
}

DesktopSession::DesktopSession(const DisplayServer& display, bool giveSettings,
                               const ReadingSettings& reading, const SessionDirs& dirs)
    : _display(display), _dirs(dirs) {
  const char* home = std::getenv("HOME");
  const char* path = std::getenv("PATH");
  _env = {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
          "HOME=" + std::string(home != nullptr ? home : "/tmp"),
          "LANG=C.UTF-8",
          "XDG_RUNTIME_DIR=" + dirs.runtime(),
          "XDG_CONFIG_HOME=" + dirs.config(),
          "XDG_DATA_HOME=" + dirs.data(),
          "XDG_CURRENT_DESKTOP=GNOME",
          std::string("XDG_SESSION_TYPE=") + (display.wayland() ? "wayland" : "x11"),
          display.variable()};
  std::tie(_bus, _address) = startSessionBus(_env);
  _env.push_back("DBUS_SESSION_BUS_ADDRESS=" + _address);
  if (giveSettings) {
    giveReadingSettings(reading);
  }
  askThePortal(giveSettings, reading);
  settle();
}

DesktopSession::~DesktopSession() {
  stop(_xsettings);
  const std::vector<pid_t> started = services();
  for (const pid_t pid : started) {
    kill(pid, SIGTERM);
  }
  const Clock::time_point asked = Clock::now();
  while (!std::all_of(started.begin(), started.end(), ended) && msSince(asked) < 3000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (const pid_t pid : started) {
    if (!ended(pid)) {
      kill(pid, SIGKILL);
    }
  }
  stop(_bus);
  for (const pid_t pid : started) {
    waitpid(pid, nullptr, 0);
  }
}

std::vector<std::string> DesktopSession::programVariables() const {
  std::vector<std::string> env = {
      "XDG_CURRENT_DESKTOP=GNOME", "DBUS_SESSION_BUS_ADDRESS=" + _address,
      "XDG_CONFIG_HOME=" + _dirs.config(), "XDG_DATA_HOME=" + _dirs.data()};
  if (_display.wayland()) {
    env.insert(env.end(), {"XDG_SESSION_TYPE=wayland", "DESKTOP_SESSION=gnome"});
  } else {
    env.emplace_back("XDG_SESSION_TYPE=x11");
  }
  return env;
}

// The settings in dconf, as GNOME's Settings writes them, and on X11 served by a
// settings manager as GNOME's settings daemon does.
void DesktopSession::giveReadingSettings(const ReadingSettings& reading) {
  for (const ReadingSettings::GSetting& setting : reading.gsettings) {
    if (runToEnd({"gsettings", "set", setting.schema, setting.key, setting.value}, _env).first !=
        0) {
      fail("gsettings could not set " + setting.key +
           " (are libglib2.0-bin, dconf-gsettings-backend and gsettings-desktop-schemas"
           " installed?)");
    }
  }
  if (!_display.wayland()) {
    serveXSettings(reading);
  }
}

void DesktopSession::serveXSettings(const ReadingSettings& reading) {
  const std::string file = _dirs.config() + "/xsettingsd.conf";
  {
    std::ofstream out(file);
    for (const auto& [name, value] : reading.xsettings) {
      out << name << ' ' << value << '\n';
    }
  }
  _xsettings = startQuietly({"xsettingsd", "-c", file}, _env);
  const Clock::time_point started = Clock::now();
  while (!selectionOwned(_display.name(), "_XSETTINGS_S0")) {
    if (msSince(started) > 10000 || waitpid(_xsettings, nullptr, WNOHANG) == _xsettings) {
      fail("xsettingsd did not start (is the xsettingsd package installed?)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A GNOME desktop has its portal running before the user starts a program (the
// shell and its services ask it at login): the program's start is measured, not the
// portal's. It starts on the first request for it and answers once it serves; with
// the reading settings, it must serve each of them.
void DesktopSession::askThePortal(bool giveSettings, const ReadingSettings& reading) const {
  for (const ReadingSettings::GSetting& setting : reading.gsettings) {
    const auto [status, answer] =
        runToEnd({"gdbus", "call", "--session", "--timeout", "20", "--dest", reading.portalService,
                  "--object-path", reading.portalPath, "--method",
                  reading.portalInterface + ".Read", setting.schema, setting.key},
                 _env);
    if (status != 0 || (giveSettings && answer.find(setting.value) == std::string::npos)) {
      fail("the settings portal did not serve " + setting.key +
           " (are xdg-desktop-portal and xdg-desktop-portal-gtk installed?)");
    }
  }
}

// What the bus has started. It starts each service detached, so they are found as
// what runs below this process (a subreaper) besides the display server, the bus and
// the settings manager: the program is not started yet, or has ended.
std::vector<pid_t> DesktopSession::services() const {
  const std::vector<pid_t> server = descendantsOf(_display.pid());
  std::vector<pid_t> found;
  for (const pid_t pid : descendantsOf(getpid())) {
    if (pid != _display.pid() && pid != _bus && pid != _xsettings &&
        std::find(server.begin(), server.end(), pid) == server.end()) {
      found.push_back(pid);
    }
  }
  return found;
}

// Waits until what the bus started has settled (no CPU used for 300 ms, at most
// 5 s), as it has long since when a user starts a program in a session.
void DesktopSession::settle() const {
  const auto used = [this] {
    double ms = 0;
    for (const pid_t pid : services()) {
      ms += cpuMs(pid);
    }
    return ms;
  };
  const Clock::time_point started = Clock::now();
  double before = used();
  Clock::time_point still = Clock::now();
  while (msSince(still) < 300 && msSince(started) < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (const double now = used(); now != before) {
      before = now;
      still = Clock::now();
    }
  }
}

}  // namespace bench
