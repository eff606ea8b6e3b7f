// Whole-process benchmark: starts each program on a fresh private Xvfb and watches
// it from outside, the way a user's screen sees it. Programs run interleaved
// (A B A B ...) so that drift in the machine's load hits both alike.
//
//   corvale-process-bench [--rounds N] [--clicks N] [--desktop [--settings]] [--start-only]
//                         [--wayland weston|sway] [--targets START,CPU,RSS]
//                         [--out RAW.tsv] [--summary MEDIANS.tsv] NAME=PROGRAM...
//
// Without --desktop the programs run on a bare X server with no session bus (an
// X11 session over ssh, a kiosk, CI); with it, in a desktop session's setting: a
// GNOME desktop named in XDG_CURRENT_DESKTOP, a private session bus and the desktop
// portal already running on it. With --settings the session also gives a low-vision
// user's reading settings (a larger interface font, a steady caret) as a GNOME
// desktop does: in dconf, through the portal, and on X11 through an XSETTINGS
// manager.
//
// With --wayland the display is a fresh headless Wayland compositor instead:
// Weston's (which, like GNOME's, leaves title bars to the program) or sway's
// (which draws them itself). There the watcher is the program's own Wayland log
// (WAYLAND_DEBUG=client on its stderr, read as it is written): the first frame is
// the first commit of the window's surface with a buffer attached, "at rest" is
// 500 ms without a commit. A headless compositor has no input devices, so no
// click is timed there.
//
// The first program is the one measured, the last the baseline that ratios are
// taken against. Per run it records:
//   start_ms      exec to the first frame on screen that shows the page: the window
//                 is mapped and its pixels show the top bar's blue and the body's text
//   cpu_ms        CPU time of all the process's threads up to that frame
//   rss_kib/pss_kib   at rest, from /proc/PID/smaps_rollup
//   wakeups_per_s context switches of all threads per second, at rest, over 5 s
//   press_ms      a real X click on the action button to the frame that shows the
//                 new count (median of the run's clicks)
// and what its first frame showed: whether the text was drawn in the reading
// settings' font, and on X11 the window's size.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "corvale-process-bench: %s\n", message.c_str());
  std::exit(1);
}

// ------------------------------------------------------------------ /proc ----

std::vector<std::string> tasksOf(pid_t pid) {
  std::vector<std::string> tasks;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      if (entry->d_name[0] != '.') {
        tasks.push_back(dir + "/" + entry->d_name);
      }
    }
    closedir(d);
  }
  return tasks;
}

// Nanoseconds on a CPU, all threads (schedstat's first field is exact, unlike
// the clock ticks of /proc/PID/stat).
double cpuMs(pid_t pid) {
  double ns = 0;
  for (const std::string& task : tasksOf(pid)) {
    std::ifstream in(task + "/schedstat");
    double run = 0;
    if (in >> run) {
      ns += run;
    }
  }
  return ns / 1e6;
}

long contextSwitches(pid_t pid) {
  long total = 0;
  for (const std::string& task : tasksOf(pid)) {
    std::ifstream in(task + "/status");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
      }
    }
  }
  return total;
}

long smapsField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// ------------------------------------------------------------------- Xvfb ----

struct Xvfb {
  pid_t pid = -1;
  std::string display;
};

// Replaces this process with `argv`, in `env` when one is given (else the caller's).
[[noreturn]] void execute(std::vector<std::string> argv, std::vector<std::string>* env) {
  const auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> list;
    list.reserve(strings.size() + 1);
    for (std::string& text : strings) {
      list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> args = pointers(argv);
  if (env == nullptr) {
    execvp(args[0], args.data());
  } else {
    execvpe(args[0], args.data(), pointers(*env).data());
  }
  _exit(127);
}

// Starts a server that writes one line (its display, its address) to the file
// descriptor that `argv` names where it says "{fd}"; returns its pid and that line.
std::pair<pid_t, std::string> startAndReadLine(std::vector<std::string> argv, const char* what,
                                               std::vector<std::string>* env = nullptr) {
  std::array<int, 2> fds{};
  if (pipe(fds.data()) != 0) {
    fail("pipe failed");
  }
  for (std::string& argument : argv) {
    if (const auto at = argument.find("{fd}"); at != std::string::npos) {
      argument.replace(at, 4, std::to_string(fds[1]));
    }
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execute(argv, env);
  }
  close(fds[1]);
  std::string line;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') {
    line += c;
  }
  close(fds[0]);
  if (line.empty()) {
    fail(what);
  }
  return {pid, line};
}

Xvfb startXvfb() {
  auto [pid, number] = startAndReadLine(
      {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
      "Xvfb did not start (is the xvfb package installed?)");
  return {pid, ":" + number};
}

// A private session bus, as a desktop session has one. What it starts on demand
// (dconf's service, the desktop portal) inherits `env`, as a session's start-up
// hands the display and the desktop to the bus's activation environment.
std::pair<pid_t, std::string> startSessionBus(std::vector<std::string> env) {
  return startAndReadLine({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"},
                          "dbus-daemon did not start (is the dbus-daemon package installed?)",
                          &env);
}

// Runs a command to its end; returns its exit status and what it wrote to stdout.
std::pair<int, std::string> runToEnd(const std::vector<std::string>& argv,
                                     std::vector<std::string> env) {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) {
    fail("pipe failed");
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDERR_FILENO);
    execute(argv, &env);
  }
  close(fds[1]);
  std::string out;
  std::array<char, 4096> buffer{};
  ssize_t n = 0;
  while ((n = read(fds[0], buffer.data(), buffer.size())) > 0) {
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Every process below `root` (children, their children, ...), read from /proc.
std::vector<pid_t> descendantsOf(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* d = opendir("/proc")) {
    while (const dirent* entry = readdir(d)) {
      const auto pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
      std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
      std::string stat;
      if (pid <= 0 || !std::getline(in, stat)) {
        continue;
      }
      // "pid (command) state ppid ...": the command may hold spaces and parentheses.
      std::istringstream rest(stat.substr(stat.rfind(')') + 1));
      std::string state;
      pid_t parent = 0;
      if (rest >> state >> parent) {
        children.emplace(parent, pid);
      }
    }
    closedir(d);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> next = {root};
  while (!next.empty()) {
    const pid_t parent = next.back();
    next.pop_back();
    const auto [from, to] = children.equal_range(parent);
    for (auto it = from; it != to; ++it) {
      found.push_back(it->second);
      next.push_back(it->second);
    }
  }
  return found;
}

// Gone, or ended and waiting for a parent to collect it.
bool ended(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  return !std::getline(in, stat) || stat.substr(stat.rfind(')') + 1).rfind(" Z", 0) == 0;
}

void stop(pid_t pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// ----------------------------------------------------------------- screen ----

// The page's own colours: the top bar's blue and the body's text. The bar is the
// blue family's 700 now and was its 500 before the page met AA contrast; either
// counts, so that an older build can be measured beside this one.
constexpr std::array<std::array<int, 3>, 2> barBlues = {{{0x19, 0x76, 0xd2}, {0x21, 0x96, 0xf3}}};
constexpr int topBarHeight = 56;
constexpr int buttonZone = 90;  // bottom rows where the action button floats

class Screen {
 public:
  explicit Screen(const std::string& display) {
    _dpy = XOpenDisplay(display.c_str());
    if (_dpy == nullptr) {
      fail("cannot open display " + display);
    }
    int error = 0;
    if (!XDamageQueryExtension(_dpy, &_damageEvent, &error)) {
      fail("the X server has no DAMAGE extension");
    }
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(_dpy, &error, &error, &major, &minor)) {
      fail("the X server has no XTEST extension");
    }
    XSelectInput(_dpy, DefaultRootWindow(_dpy), SubstructureNotifyMask);
    XSync(_dpy, False);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen() { XCloseDisplay(_dpy); }

  // Waits for X events up to `timeoutMs`; says whether any arrived.
  bool waitForEvents(double timeoutMs) {
    if (XPending(_dpy) > 0) {
      return true;
    }
    pollfd fd{ConnectionNumber(_dpy), POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(std::max(0.0, timeoutMs))) > 0 && XPending(_dpy) > 0;
  }

  // Handles queued events; says whether the watched window was damaged.
  bool drain() {
    bool damaged = false;
    while (XPending(_dpy) > 0) {
      XEvent event;
      XNextEvent(_dpy, &event);
      if (event.type == MapNotify && _window == 0 && !event.xmap.override_redirect) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(_dpy, event.xmap.window, &attributes) && attributes.width >= 200 &&
            attributes.height >= 200) {
          watch(event.xmap.window);
          damaged = true;  // it may have drawn before the damage object existed
        }
      } else if (event.type == _damageEvent + XDamageNotify) {
        XDamageSubtract(_dpy, _damage, None, None);
        damaged = true;
      }
    }
    return damaged;
  }

  [[nodiscard]] Window window() const { return _window; }
  [[nodiscard]] int width() const { return _width; }
  [[nodiscard]] int height() const { return _height; }

  // The pixels of rows [top, bottom) and columns [left, right) of the window,
  // 0xRRGGBB each. Copied row by row where the server's format allows: a
  // per-pixel call would make the watcher itself slow to notice a frame.
  std::vector<std::uint32_t> area(int top, int bottom, int left = 0, int right = -1) {
    if (right < 0) {
      right = _width;
    }
    const auto width = static_cast<unsigned>(right - left);
    const auto height = static_cast<unsigned>(bottom - top);
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(_dpy, _window, left, top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
      return pixels;
    }
    pixels.resize(static_cast<std::size_t>(width) * height);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < image->height; ++y) {
      std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
      if (direct) {
        std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                    width * sizeof(std::uint32_t));
        for (unsigned x = 0; x < width; ++x) {
          row[x] &= 0xffffffU;
        }
      } else {
        for (int x = 0; x < image->width; ++x) {
          row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffU;
        }
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  // The top bar's blue across the bar and the body's text below it.
  bool showsPage() {
    int blue = 0;
    for (const std::uint32_t p : area(8, topBarHeight - 8)) {
      const std::array<int, 3> rgb = {static_cast<int>(p >> 16U),
                                      static_cast<int>((p >> 8U) & 0xffU),
                                      static_cast<int>(p & 0xffU)};
      bool match = false;
      for (const auto& barBlue : barBlues) {
        bool same = true;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
          same = same && std::abs(rgb[i] - barBlue[i]) <= 6;
        }
        match = match || same;
      }
      blue += match ? 1 : 0;
    }
    int ink = 0;
    for (const std::uint32_t p : area(topBarHeight, _height - buttonZone)) {
      ink += (p >> 16U) < 0x70 && ((p >> 8U) & 0xffU) < 0x70 && (p & 0xffU) < 0x70 ? 1 : 0;
    }
    return blue > _width * 20 && ink >= 50;
  }

  // The middle of the body, between the top bar and the button's corner: where
  // the count is, and nothing else that a click changes.
  std::vector<std::uint32_t> body() {
    return area(topBarHeight, _height - buttonZone, _width / 4, _width * 3 / 4);
  }

  void movePointer(int x, int y) {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(_dpy, _window, DefaultRootWindow(_dpy), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(_dpy, -1, rootX, rootY, CurrentTime);
    XFlush(_dpy);
  }

  // Whether a client holds the selection `name`: an XSETTINGS manager holds
  // _XSETTINGS_S0 while it serves the settings.
  bool selectionOwned(const char* name) {
    return XGetSelectionOwner(_dpy, XInternAtom(_dpy, name, False)) != None;
  }

  void click() {
    XTestFakeButtonEvent(_dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(_dpy, 1, False, CurrentTime);
    XFlush(_dpy);
  }

 private:
  void watch(Window window) {
    _window = window;
    XWindowAttributes attributes;
    XGetWindowAttributes(_dpy, window, &attributes);
    _width = attributes.width;
    _height = attributes.height;
    _damage = XDamageCreate(_dpy, window, XDamageReportNonEmpty);
    XSync(_dpy, False);
  }

  Display* _dpy = nullptr;
  int _damageEvent = 0;
  Window _window = 0;
  Damage _damage = 0;
  int _width = 0;
  int _height = 0;
};

// ------------------------------------------------------------------ a run ----

struct Program {
  std::string name;
  std::string path;
};

using Sample = std::map<std::string, double>;

double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The directories that a run's desktop session keeps its files in: the session's
// runtime directory, and a home for its settings and data of its own, so that a run
// neither reads nor writes the user's.
struct Dirs {
  std::string runtime;
  std::string config;
  std::string data;
};

// The reading settings of a low-vision user: a larger interface font, in a serif
// face (so that the first frame shows whether a program took it), and a steady caret.
constexpr const char* readingFont = "DejaVu Serif 18";
constexpr const char* readingFontFile = "/DejaVuSerif.ttf";  // what fontconfig gives for it

// Says whether the process maps `file`: FreeType maps each font file that text is
// drawn from.
bool maps(pid_t pid, const std::string& file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= file.size() &&
        line.compare(line.size() - file.size(), file.size(), file) == 0) {
      return true;
    }
  }
  return false;
}

// A GNOME desktop session around one run, started once the display is there: a
// private session bus whose activation environment holds the display and the
// desktop, and the desktop portal with its GTK back end already running. With the
// reading settings, what a user's GNOME desktop gives besides: the settings in dconf
// (GSettings' org.gnome.desktop.interface), which the portal serves, and on X11 an
// XSETTINGS manager serving them as GNOME's settings daemon does.
class DesktopSession {
 public:
  // `display` is DISPLAY=... or WAYLAND_DISPLAY=...; `server` is its process;
  // `screen` is the X server's, or null on Wayland.
  DesktopSession(const std::string& display, pid_t server, Screen* screen, bool settings,
                 const Dirs& dirs)
      : _dirs(dirs), _server(server) {
    const char* home = std::getenv("HOME");
    const char* path = std::getenv("PATH");
    _env = {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
            "HOME=" + std::string(home != nullptr ? home : "/tmp"),
            "LANG=C.UTF-8",
            "XDG_RUNTIME_DIR=" + dirs.runtime,
            "XDG_CONFIG_HOME=" + dirs.config,
            "XDG_DATA_HOME=" + dirs.data,
            "XDG_CURRENT_DESKTOP=GNOME",
            std::string("XDG_SESSION_TYPE=") + (screen != nullptr ? "x11" : "wayland"),
            display};
    std::tie(_bus, _address) = startSessionBus(_env);
    _env.push_back("DBUS_SESSION_BUS_ADDRESS=" + _address);
    if (settings) {
      giveReadingSettings(screen);
    }
    // A GNOME desktop has its portal running before the user starts a program (the
    // shell and its services ask it at login): the program's start is measured, not
    // the portal's. It starts on the first request for it and answers once it serves.
    const auto [status, answer] = runToEnd(
        {"gdbus", "call", "--session", "--timeout", "20", "--dest",
         "org.freedesktop.portal.Desktop", "--object-path", "/org/freedesktop/portal/desktop",
         "--method", "org.freedesktop.portal.Settings.Read", "org.gnome.desktop.interface",
         "font-name"},
        _env);
    if (status != 0 || (settings && answer.find(readingFont) == std::string::npos)) {
      fail(
          "the settings portal did not serve the font (are xdg-desktop-portal and"
          " xdg-desktop-portal-gtk installed?)");
    }
    settle();
  }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // The services that the bus started go before it, each told to end: the document
  // portal unmounts its file system from the runtime directory as it ends.
  ~DesktopSession() {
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

  [[nodiscard]] const std::string& busAddress() const { return _address; }
  [[nodiscard]] const Dirs& dirs() const { return _dirs; }

 private:
  // The settings in dconf, as GNOME's Settings writes them, and on X11 served by a
  // settings manager as GNOME's settings daemon does.
  void giveReadingSettings(Screen* screen) {
    for (const auto& [key, value] : {std::pair{"font-name", "'" + std::string(readingFont) + "'"},
                                     std::pair{"cursor-blink", std::string("false")}}) {
      if (runToEnd({"gsettings", "set", "org.gnome.desktop.interface", key, value}, _env).first !=
          0) {
        fail(std::string("gsettings could not set ") + key +
             " (are libglib2.0-bin, dconf-gsettings-backend and gsettings-desktop-schemas"
             " installed?)");
      }
    }
    if (screen != nullptr) {
      serveXSettings(*screen);
    }
  }

  void serveXSettings(Screen& screen) {
    const std::string file = _dirs.config + "/xsettingsd.conf";
    std::ofstream(file) << "Gtk/FontName \"" << readingFont << "\"\n"
                        << "Net/CursorBlink 0\n"
                        << "Net/CursorBlinkTime 1200\n";
    _xsettings = fork();
    if (_xsettings == 0) {
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
      execute({"xsettingsd", "-c", file}, &_env);
    }
    const Clock::time_point started = Clock::now();
    while (!screen.selectionOwned("_XSETTINGS_S0")) {
      if (msSince(started) > 10000 || waitpid(_xsettings, nullptr, WNOHANG) == _xsettings) {
        fail("xsettingsd did not start (is the xsettingsd package installed?)");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // What the bus has started. It starts each service detached, so they are found
  // as what runs below this process (a subreaper) besides the display server, the
  // bus and the settings manager: the program is not started yet, or has ended.
  [[nodiscard]] std::vector<pid_t> services() const {
    const std::vector<pid_t> server = descendantsOf(_server);
    std::vector<pid_t> found;
    for (const pid_t pid : descendantsOf(getpid())) {
      if (pid != _server && pid != _bus && pid != _xsettings &&
          std::find(server.begin(), server.end(), pid) == server.end()) {
        found.push_back(pid);
      }
    }
    return found;
  }

  // Waits until what the bus started has settled (no CPU used for 300 ms, at most
  // 5 s), as it has long since when a user starts a program in a session.
  void settle() const {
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

  Dirs _dirs;
  pid_t _server;
  std::vector<std::string> _env;
  pid_t _bus = -1;
  std::string _address;
  pid_t _xsettings = -1;
};

// What the program's environment holds besides the basics: the display, and the
// desktop session's variables; `session` is null for a bare display.
std::vector<std::string> sessionEnvironment(const std::string& display,
                                            const DesktopSession* session, bool wayland) {
  std::vector<std::string> env;
  if (wayland) {
    // Qt chooses Wayland itself in a desktop session (XDG_SESSION_TYPE); a bare
    // compositor has to be named.
    env = {"WAYLAND_DISPLAY=" + display, "WAYLAND_DEBUG=client"};
    if (session != nullptr) {
      env.insert(env.end(), {"XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=wayland",
                             "DESKTOP_SESSION=gnome"});
    } else {
      env.emplace_back("QT_QPA_PLATFORM=wayland");
    }
  } else {
    env = {"DISPLAY=" + display};
    if (session != nullptr) {
      env.insert(env.end(), {"XDG_CURRENT_DESKTOP=GNOME", "XDG_SESSION_TYPE=x11"});
    }
  }
  if (session != nullptr) {
    env.insert(env.end(), {"DBUS_SESSION_BUS_ADDRESS=" + session->busAddress(),
                           "XDG_CONFIG_HOME=" + session->dirs().config,
                           "XDG_DATA_HOME=" + session->dirs().data});
  }
  return env;
}

// Starts the program; its stderr goes to `stderrFd` when that is given.
pid_t launch(const Program& program, const std::vector<std::string>& sessionEnv,
             const std::string& runtimeDir, int stderrFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    // A private runtime directory and nothing of the caller's Qt settings.
    const char* home = std::getenv("HOME");
    const char* path = std::getenv("PATH");
    std::vector<std::string> env = {
        "XDG_RUNTIME_DIR=" + runtimeDir,
        "HOME=" + std::string(home != nullptr ? home : "/tmp"),
        "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
        "LANG=C.UTF-8",
    };
    env.insert(env.end(), sessionEnv.begin(), sessionEnv.end());
    std::vector<char*> envp;
    for (const std::string& e : env) {
      envp.push_back(const_cast<char*>(e.c_str()));  // NOLINT: execve's signature
    }
    envp.push_back(nullptr);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    if (stderrFd >= 0) {
      dup2(stderrFd, STDERR_FILENO);
    }
    std::array<char*, 2> argv = {const_cast<char*>(program.path.c_str()), nullptr};  // NOLINT
    execve(program.path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Waits for the first frame that shows the page; says whether it came.
bool waitForPage(Screen& screen, Clock::time_point started) {
  while (msSince(started) < 15000) {
    if (screen.waitForEvents(50) && screen.drain() && screen.window() != 0 && screen.showsPage()) {
      return true;
    }
  }
  return false;
}

// At rest: a full second after the first frame and 500 ms without a repaint.
void waitForRest(Screen& screen) {
  const Clock::time_point shownAt = Clock::now();
  Clock::time_point lastDamage = shownAt;
  while ((msSince(shownAt) < 1000 || msSince(lastDamage) < 500) && msSince(shownAt) < 10000) {
    if (screen.waitForEvents(100) && screen.drain()) {
      lastDamage = Clock::now();
    }
  }
}

void idle(Screen& screen, double ms) {
  const Clock::time_point from = Clock::now();
  while (msSince(from) < ms) {
    screen.waitForEvents(ms - msSince(from));
    screen.drain();
  }
}

// Presses: the pointer comes to rest on the button (its hover repaint done,
// before the tooltip's delay), then a real click, timed to the frame whose body
// differs from the one before; then the pointer leaves again.
std::vector<double> timePresses(Screen& screen, int clicks) {
  const int buttonX = screen.width() - 16 - 28;
  const int buttonY = screen.height() - 16 - 28;
  std::vector<double> presses;
  for (int i = 0; i < clicks; ++i) {
    screen.movePointer(buttonX, buttonY);
    idle(screen, 250);
    const std::vector<std::uint32_t> reference = screen.body();
    const Clock::time_point clicked = Clock::now();
    screen.click();
    bool changed = false;
    while (!changed && msSince(clicked) < 5000) {
      changed = screen.waitForEvents(50) && screen.drain() && screen.body() != reference;
    }
    if (!changed) {
      break;
    }
    presses.push_back(msSince(clicked));
    screen.movePointer(screen.width() / 2, topBarHeight / 2);
    idle(screen, 250);
  }
  return presses;
}

// ---------------------------------------------------------------- Wayland ----

// A headless compositor in a runtime directory of its own; the program reaches it
// by the socket's full path.
struct Compositor {
  pid_t pid = -1;
  std::string dir;
  std::string socket;
};

std::string waylandSocketIn(const std::string& dir) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      const std::string path = std::string(dir).append("/").append(name);
      if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos &&
          access((path + ".lock").c_str(), F_OK) == 0) {
        found = path;
      }
    }
    closedir(d);
  }
  return found;
}

Compositor startCompositor(const std::string& kind) {
  Compositor compositor;
  compositor.dir = "/tmp/corvale-bench-wl-XXXXXX";
  if (mkdtemp(compositor.dir.data()) == nullptr) {
    fail("cannot make the compositor's runtime directory");
  }
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + compositor.dir, "HOME=" + compositor.dir,
                                  "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin")};
  std::vector<std::string> argv;
  if (kind == "weston") {
    // Kiosk shell: the one window fills the output, and no shell client starts.
    argv = {
        "weston",        "--backend=headless-backend.so", "--shell=kiosk-shell.so", "--no-config",
        "--idle-time=0", "--socket=wayland-bench"};
  } else if (kind == "sway") {
    std::ofstream(compositor.dir + "/config") << "xwayland disable\n";
    argv = {"sway", "--config", compositor.dir + "/config"};
    env.insert(env.end(),
               {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
    // sway refuses to run as root.
    if (geteuid() == 0) {
      if (chown(compositor.dir.c_str(), 65534, 65534) != 0) {
        fail("cannot give sway its runtime directory");
      }
      argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
  } else {
    fail("--wayland takes weston or sway");
  }
  compositor.pid = fork();
  if (compositor.pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execute(argv, &env);
  }
  const Clock::time_point started = Clock::now();
  while ((compositor.socket = waylandSocketIn(compositor.dir)).empty()) {
    if (msSince(started) > 10000 || waitpid(compositor.pid, nullptr, WNOHANG) == compositor.pid) {
      fail(std::string(kind)
               .append(" did not start (is the ")
               .append(kind)
               .append(" package installed?)"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return compositor;
}

// Ends the compositor and removes its runtime directory, however the run ends.
struct CompositorOnExit {
  explicit CompositorOnExit(Compositor running) : compositor(std::move(running)) {}
  CompositorOnExit(const CompositorOnExit&) = delete;
  CompositorOnExit& operator=(const CompositorOnExit&) = delete;
  ~CompositorOnExit() {
    stop(compositor.pid);
    if (DIR* d = opendir(compositor.dir.c_str())) {
      while (const dirent* entry = readdir(d)) {
        if (entry->d_name[0] != '.') {
          unlink((compositor.dir + "/" + entry->d_name).c_str());
        }
      }
      closedir(d);
    }
    rmdir(compositor.dir.c_str());
  }
  Compositor compositor;
};

// The program's Wayland log (WAYLAND_DEBUG=client), read as libwayland writes it.
class WaylandLog {
 public:
  explicit WaylandLog(int fd) : _fd(fd) { fcntl(_fd, F_SETFL, O_NONBLOCK); }
  WaylandLog(const WaylandLog&) = delete;
  WaylandLog& operator=(const WaylandLog&) = delete;
  ~WaylandLog() { close(_fd); }

  // Reads what the program wrote, waiting up to `timeoutMs` for something; says
  // whether it committed a frame: a surface with a buffer attached since its last
  // commit.
  bool read(double timeoutMs) {
    pollfd fd{_fd, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::max(0.0, timeoutMs))) <= 0) {
      return false;
    }
    bool committed = false;
    std::array<char, 65536> buffer{};
    ssize_t n = 0;
    while ((n = ::read(_fd, buffer.data(), buffer.size())) > 0) {
      _pending.append(buffer.data(), static_cast<std::size_t>(n));
      for (std::size_t end = _pending.find('\n'); end != std::string::npos;
           end = _pending.find('\n')) {
        committed = line(std::string_view(_pending).substr(0, end)) || committed;
        _pending.erase(0, end + 1);
      }
    }
    _closed = _closed || n == 0;
    return committed;
  }

  [[nodiscard]] bool closed() const { return _closed; }

 private:
  // "-> wl_surface@12.attach(wl_buffer@30, 0, 0)", then "-> wl_surface@12.commit()";
  // libwayland writes the id after "#" from 1.23 on.
  bool line(std::string_view text) {
    static constexpr std::string_view request = "-> wl_surface";
    const std::size_t at = text.find(request);
    if (at == std::string_view::npos) {
      return false;
    }
    const std::string_view rest = text.substr(at + request.size() + 1);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
      return false;
    }
    const std::string surface(rest.substr(0, dot));
    const std::string_view call = rest.substr(dot + 1);
    if (call.rfind("attach(wl_buffer", 0) == 0) {
      _attached.push_back(surface);
    } else if (call.rfind("commit()", 0) == 0) {
      const auto found = std::find(_attached.begin(), _attached.end(), surface);
      if (found != _attached.end()) {
        _attached.erase(found);
        return true;
      }
    }
    return false;
  }

  int _fd;
  std::string _pending;
  std::vector<std::string> _attached;
  bool _closed = false;
};

struct Options {
  int rounds = 7;
  int clicks = 10;
  bool startOnly = false;  // quicker, for exploring start-up alone
  bool desktop = false;
  bool settings = false;        // the desktop session gives the reading settings
  std::string wayland;          // the headless compositor, or empty for Xvfb
  std::vector<double> targets;  // ratio targets in place of the X11 ones, in metrics' order
  std::string out;
  std::string summary;
  std::vector<Program> programs;
};

// Ends a helper process when the run that started it ends, however it ends.
struct StopOnExit {
  explicit StopOnExit(pid_t process) : pid(process) {}
  StopOnExit(const StopOnExit&) = delete;
  StopOnExit& operator=(const StopOnExit&) = delete;
  ~StopOnExit() { stop(pid); }
  pid_t pid;
};

// What the first frame showed of the desktop's settings: whether its text was drawn
// in the reading settings' font, and on X11 the window's size (on Wayland the
// compositor may have sized the window before its first frame). In a session that
// gives the settings, the measured program and the baseline must both have followed
// them, or the comparison would not be fair.
void recordFollowing(Sample& sample, const Program& program, const Options& options, pid_t pid,
                     std::optional<std::pair<int, int>> size) {
  sample["width_px"] = size ? size->first : 0;
  sample["height_px"] = size ? size->second : 0;
  sample["font"] = maps(pid, readingFontFile) ? 1 : 0;
  if (options.settings && sample["font"] == 0 &&
      (program.name == options.programs.front().name ||
       program.name == options.programs.back().name)) {
    fail(program.name + " did not draw its first frame in the desktop's font (" + readingFont +
         "): the comparison would not be fair");
  }
}

std::optional<Sample> measure(const Program& program, const Options& options, const Dirs& dirs) {
  const Xvfb xvfb = startXvfb();
  const StopOnExit server{xvfb.pid};
  Sample sample;
  // The screen closes before its server goes, and the session before the screen.
  Screen screen(xvfb.display);
  std::unique_ptr<DesktopSession> session;
  if (options.desktop) {
    session = std::make_unique<DesktopSession>("DISPLAY=" + xvfb.display, xvfb.pid, &screen,
                                               options.settings, dirs);
  }
  const Clock::time_point started = Clock::now();
  const StopOnExit running{
      launch(program, sessionEnvironment(xvfb.display, session.get(), false), dirs.runtime)};
  const pid_t pid = running.pid;

  if (!waitForPage(screen, started)) {
    std::fprintf(stderr, "%s: the page never appeared\n", program.name.c_str());
    return std::nullopt;
  }
  sample["start_ms"] = msSince(started);
  sample["cpu_ms"] = cpuMs(pid);
  recordFollowing(sample, program, options, pid, std::pair{screen.width(), screen.height()});
  if (options.startOnly) {
    return sample;
  }

  waitForRest(screen);
  sample["rss_kib"] = static_cast<double>(smapsField(pid, "Rss"));
  sample["pss_kib"] = static_cast<double>(smapsField(pid, "Pss"));
  const long before = contextSwitches(pid);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  sample["wakeups_per_s"] = static_cast<double>(contextSwitches(pid) - before) / 5.0;
  screen.drain();

  const std::vector<double> presses = timePresses(screen, options.clicks);
  if (static_cast<int>(presses.size()) < options.clicks) {
    std::fprintf(stderr, "%s: a click never changed the count\n", program.name.c_str());
  }
  if (!presses.empty()) {
    sample["press_ms"] = median(presses);
  }
  return sample;
}

std::optional<Sample> measureWayland(const Program& program, const Options& options,
                                     const Dirs& dirs) {
  const CompositorOnExit compositor{startCompositor(options.wayland)};
  std::unique_ptr<DesktopSession> session;
  if (options.desktop) {
    session = std::make_unique<DesktopSession>("WAYLAND_DISPLAY=" + compositor.compositor.socket,
                                               compositor.compositor.pid, nullptr, options.settings,
                                               dirs);
  }
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC) != 0) {
    fail("pipe failed");
  }
  // The log outlives the program, so that it never writes into a closed pipe.
  WaylandLog log(fds[0]);
  Sample sample;
  const Clock::time_point started = Clock::now();
  const StopOnExit running{
      launch(program, sessionEnvironment(compositor.compositor.socket, session.get(), true),
             dirs.runtime, fds[1])};
  close(fds[1]);
  const pid_t pid = running.pid;

  bool shown = false;
  while (!shown && !log.closed() && msSince(started) < 15000) {
    shown = log.read(50);
  }
  if (!shown) {
    std::fprintf(stderr, "%s: no frame was committed\n", program.name.c_str());
    return std::nullopt;
  }
  sample["start_ms"] = msSince(started);
  sample["cpu_ms"] = cpuMs(pid);
  recordFollowing(sample, program, options, pid, std::nullopt);
  if (options.startOnly) {
    return sample;
  }

  // At rest: a full second after the first frame and 500 ms without a commit.
  const Clock::time_point shownAt = Clock::now();
  Clock::time_point lastCommit = shownAt;
  while ((msSince(shownAt) < 1000 || msSince(lastCommit) < 500) && msSince(shownAt) < 10000) {
    if (log.read(100)) {
      lastCommit = Clock::now();
    }
  }
  sample["rss_kib"] = static_cast<double>(smapsField(pid, "Rss"));
  sample["pss_kib"] = static_cast<double>(smapsField(pid, "Pss"));
  const long before = contextSwitches(pid);
  const Clock::time_point restFrom = Clock::now();
  while (msSince(restFrom) < 5000) {
    log.read(5000 - msSince(restFrom));
  }
  sample["wakeups_per_s"] = static_cast<double>(contextSwitches(pid) - before) / 5.0;
  return sample;
}

struct Metric {
  const char* key;
  const char* label;
  const char* unit;
  double target;  // the largest acceptable ratio to the baseline; <0: absolute zero
};

constexpr std::array<Metric, 6> metrics{{
    {"start_ms", "exec to first frame", "ms", 0.8},
    {"cpu_ms", "CPU to first frame", "ms", 0.8},
    {"rss_kib", "RSS at rest", "KiB", 0.9},
    {"pss_kib", "PSS at rest", "KiB", 0},
    {"wakeups_per_s", "wake-ups at rest", "1/s", -1},
    {"press_ms", "click to new count on screen", "ms", 1.0},
}};

void check(const Options& options) {
  if (options.settings && !options.desktop) {
    fail("--settings are a desktop session's: give --desktop too");
  }
  if (options.programs.size() < 2 || options.rounds < 1) {
    fail("give the measured program first and the baseline last, as NAME=PROGRAM");
  }
  for (const Program& program : options.programs) {
    if (access(program.path.c_str(), X_OK) != 0) {
      fail(program.path + ": not an executable");
    }
  }
}

Options parse(int argc, char** argv) {
  Options options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--rounds" && hasValue) {
      options.rounds = std::stoi(args[++i]);
    } else if (arg == "--clicks" && hasValue) {
      options.clicks = std::stoi(args[++i]);
    } else if (arg == "--desktop") {
      options.desktop = true;
    } else if (arg == "--settings") {
      options.settings = true;
    } else if (arg == "--start-only") {
      options.startOnly = true;
    } else if (arg == "--wayland" && hasValue) {
      options.wayland = args[++i];
    } else if (arg == "--targets" && hasValue) {
      // START,CPU,RSS: the ratio targets of the first three figures.
      std::istringstream list(args[++i]);
      for (std::string value; std::getline(list, value, ',');) {
        options.targets.push_back(std::stod(value));
      }
    } else if (arg == "--out" && hasValue) {
      options.out = args[++i];
    } else if (arg == "--summary" && hasValue) {
      options.summary = args[++i];
    } else if (const auto eq = arg.find('='); eq != std::string::npos) {
      options.programs.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
    } else {
      fail(
          "usage: corvale-process-bench [--rounds N] [--clicks N] [--desktop [--settings]]"
          " [--start-only]"
          " [--wayland weston|sway] [--targets START,CPU,RSS] [--out RAW.tsv]"
          " [--summary MEDIANS.tsv] NAME=PROGRAM...");
    }
  }
  check(options);
  return options;
}

using Results = std::map<std::string, std::map<std::string, std::vector<double>>>;

// What each run records besides the figures: what its first frame showed.
constexpr std::array<const char*, 3> shown = {"width_px", "height_px", "font"};

// A directory of the run's own, made under /tmp.
std::string madeDirectory(const char* prefix) {
  std::string dir = std::string("/tmp/") + prefix + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    fail("cannot make a directory in /tmp");
  }
  return dir;
}

// Removes `dir` and all below it, unless a file system is still mounted there (the
// desktop portal's document store, if it did not end): then it is left as it is.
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

// Adds a run's figures to the program's, and to the line of `raw` that names it.
void keep(const Sample& sample, std::map<std::string, std::vector<double>>& figures,
          std::ostream& raw) {
  for (const Metric& m : metrics) {
    const auto found = sample.find(m.key);
    const double value = found == sample.end() ? 0 : found->second;
    if (found != sample.end()) {
      figures[m.key].push_back(value);
    }
    raw << '\t' << value;
  }
  for (const char* key : shown) {
    figures[key].push_back(sample.at(key));
    raw << '\t' << sample.at(key);
  }
  raw << '\n';
}

// Runs every program once a round, in the order given; returns every sample and
// writes them as a table to `raw`.
Results runRounds(const Options& options, std::ostream& raw) {
  const std::string home = madeDirectory("corvale-bench-home");
  const Dirs dirs{.runtime = madeDirectory("corvale-bench"),
                  .config = home + "/config",
                  .data = home + "/data"};
  mkdir(dirs.config.c_str(), 0700);
  mkdir(dirs.data.c_str(), 0700);
  Results results;
  raw << "round\tprogram";
  for (const Metric& m : metrics) {
    raw << '\t' << m.key;
  }
  for (const char* key : shown) {
    raw << '\t' << key;
  }
  raw << '\n';
  for (int round = 1; round <= options.rounds; ++round) {
    for (const Program& program : options.programs) {
      const std::optional<Sample> sample = options.wayland.empty()
                                               ? measure(program, options, dirs)
                                               : measureWayland(program, options, dirs);
      if (!sample) {
        fail(program.name + " failed in round " + std::to_string(round));
      }
      raw << round << '\t' << program.name;
      keep(*sample, results[program.name], raw);
      const auto press = sample->find("press_ms");
      std::fprintf(stderr, "round %d/%d %-12s start %6.1f ms  cpu %6.1f ms  press %5.1f ms\n",
                   round, options.rounds, program.name.c_str(), sample->at("start_ms"),
                   sample->at("cpu_ms"), press == sample->end() ? 0.0 : press->second);
    }
  }
  removeUnlessMounted(dirs.runtime);
  removeUnlessMounted(home);
  return results;
}

// The target as the table says it, and whether the figure meets it.
std::pair<std::string, std::string> verdict(const Metric& m, double median, double ratio) {
  if (m.target > 0) {
    std::ostringstream text;
    text.precision(2);
    text << "<= " << std::fixed << m.target << 'x';
    return {text.str(), ratio <= m.target ? "yes" : "NO"};
  }
  if (m.target < 0) {
    return {"0 /s", median == 0 ? "yes" : "NO"};
  }
  return {"-", "-"};
}

// What the first frames showed: each program's runs drawn in the reading settings'
// font, and on X11 the window's size.
void reportFollowing(const Options& options, Results& results) {
  std::printf("\nFirst frames drawn in %s:", readingFont);
  for (const Program& program : options.programs) {
    const std::vector<double>& font = results[program.name]["font"];
    std::printf(" %s %ld of %zu;", program.name.c_str(), std::count(font.begin(), font.end(), 1.0),
                font.size());
  }
  if (options.wayland.empty()) {
    std::printf(" window at the first frame:");
    for (const Program& program : options.programs) {
      std::printf(" %s %.0fx%.0f;", program.name.c_str(), median(results[program.name]["width_px"]),
                  median(results[program.name]["height_px"]));
    }
  }
  std::printf("\n");
}

// The table of medians, every program's, the ratio the measured program's over the
// baseline's; then what the first frames showed.
void report(const Options& options, Results& results, std::ostream& summary) {
  const std::string& measured = options.programs.front().name;
  const std::string& baseline = options.programs.back().name;
  const char* settings = options.settings ? ", the reading settings" : "";
  if (options.wayland.empty()) {
    std::printf(
        "%s%s: medians of %d interleaved rounds (%d clicks a run), each on a fresh Xvfb\n\n",
        options.desktop ? "Desktop session (GNOME, session bus)"
                        : "Bare X server (no desktop, no session bus)",
        settings, options.rounds, options.clicks);
  } else {
    std::printf("%s%s: medians of %d interleaved rounds, each on a fresh headless %s\n\n",
                options.desktop ? "Wayland desktop session (GNOME's variables, session bus)"
                                : "Bare Wayland compositor (no desktop, no session bus)",
                settings, options.rounds, options.wayland.c_str());
  }
  summary << "key\tfigure\tunit\t" << measured << '\t' << baseline << "\tratio\ttarget\n";
  std::string header = "| figure |";
  std::string rule = "|---|";
  for (const Program& program : options.programs) {
    header += " " + program.name + " |";
    rule += "---:|";
  }
  std::printf("%s ratio | target | met |\n%s---:|---|---|\n", header.c_str(), rule.c_str());
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    Metric m = metrics.at(i);
    if (i < options.targets.size()) {
      m.target = options.targets[i];
    }
    std::printf("| %s (%s) |", m.label, m.unit);
    if (results[measured][m.key].empty()) {
      for (std::size_t p = 0; p < options.programs.size(); ++p) {
        std::printf(" - |");
      }
      std::printf(" - | not measured | - |\n");
      continue;
    }
    for (const Program& program : options.programs) {
      std::printf(" %.1f |", median(results[program.name][m.key]));
    }
    const double a = median(results[measured][m.key]);
    const double b = median(results[baseline][m.key]);
    const double ratio = b != 0 ? a / b : 0;
    const auto [target, met] = verdict(m, a, ratio);
    std::printf(" %.3fx | %s | %s |\n", ratio, target.c_str(), met.c_str());
    summary << m.key << '\t' << m.label << '\t' << m.unit << '\t' << a << '\t' << b << '\t' << ratio
            << '\t' << m.target << '\n';
  }
  reportFollowing(options, results);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  // What the session's services leave behind when they end comes to this process
  // to collect, not to whatever runs as init.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::ostringstream raw;
  Results results = runRounds(options, raw);
  std::ostringstream summary;
  report(options, results, summary);
  if (!options.out.empty()) {
    std::ofstream(options.out) << raw.str();
  }
  if (!options.summary.empty()) {
    std::ofstream(options.summary) << summary.str();
  }
  return 0;
}
