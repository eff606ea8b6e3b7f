#include "host/start_up.h"

#include "host/command_line.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <xcb/xcb.h>

namespace host {

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): before any thread
  return value != nullptr && *value != '\0';
}

// The command as the user typed it (an installed `corvale-demo`, or a path into
// a build tree), so that the advice below can be pasted as it stands.
const char* invokedAs = "corvale-demo";

// Without a display Qt's window-system plugin aborts with a core dump; say what
// is wrong instead, and how to run anyway.
[[noreturn]] void noDisplay(const char* detail) {
  std::fprintf(stderr,
               "corvale-demo: cannot open a window (%s); run it in a desktop session,"
               " or without one under a virtual display: xvfb-run %s\n",
               detail, invokedAs);
  std::exit(1);  // NOLINT(concurrency-mt-unsafe)
}

// A window system named on the command line or in QT_QPA_PLATFORM, or an X11
// display named with -display, is Qt's to open: it says itself if it cannot.
void checkDisplay(const CommandLine& commandLine) {
  if (commandLine.platform.isEmpty() && commandLine.display.isEmpty() &&
      !isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
    noDisplay("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
}

// While the window system starts, Qt's warnings are held back: if it then fails
// (a display that is set but cannot be reached), its first warning names the
// cause in one clear line instead of a screenful and a core dump.
QStringList& heldWarnings() {
  static QStringList held;
  return held;
}

void holdUntilStarted(QtMsgType type, const QMessageLogContext& /*context*/,
                      const QString& message) {
  if (type == QtFatalMsg) {
    const QString cause = heldWarnings().isEmpty() ? message : heldWarnings().first();
    noDisplay(cause.trimmed().toLocal8Bit().constData());
  }
  heldWarnings().append(message);
}

QtMessageHandler previousHandler = nullptr;

// The page draws with Fusion in its own theme's colours and text sizes, so a
// desktop theme plugin has nothing to give it. On GTK-based desktops Qt would load
// the GTK 3 theme, which starts GTK itself before the first frame. Fonts still
// come from the desktop's fontconfig set-up; a theme named in
// QT_QPA_PLATFORMTHEME is still loaded.
void skipDesktopThemePlugin() {
  if (!isSet("QT_QPA_PLATFORMTHEME")) {
    QGuiApplication::setDesktopSettingsAware(false);
  }
}

// Where a session bus listens by convention: $XDG_RUNTIME_DIR/bus.
std::string standardSessionBusPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");  // NOLINT(concurrency-mt-unsafe)
  return std::string(runtime != nullptr && *runtime != '\0' ? runtime : "/nonexistent") + "/bus";
}

bool sessionBusConfigured() {
  std::error_code error;
  return isSet("DBUS_SESSION_BUS_ADDRESS") ||
         std::filesystem::exists(standardSessionBusPath(), error);
}

// An assistive technology on X11 announces its bus on the root window, where Qt's
// bridge looks for it too. Read on a connection of our own, since Qt has none yet;
// it is made only when no session bus is configured (never in a desktop session).
// The display is the one Qt will open: -display's, or else DISPLAY.
bool rootWindowAnnouncesAccessibilityBus(const QString& displayOption) {
  if (displayOption.isEmpty() && !isSet("DISPLAY")) {
    return false;
  }
  const QByteArray displayName = displayOption.toLocal8Bit();
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), nullptr),
      &xcb_disconnect);
  if (xcb_connection_has_error(connection.get()) != 0) {
    return false;  // Qt will say why it cannot open the display
  }
  static constexpr std::string_view name = "AT_SPI_BUS";
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection.get(),
                            xcb_intern_atom(connection.get(), 1,
                                            static_cast<std::uint16_t>(name.size()), name.data()),
                            nullptr),
      &std::free);
  if (atom == nullptr || atom->atom == XCB_ATOM_NONE) {
    return false;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
      xcb_get_property_reply(
          connection.get(),
          xcb_get_property(connection.get(), 0, screen->root, atom->atom, XCB_ATOM_ANY, 0, 1),
          nullptr),
      &std::free);
  return property != nullptr && property->type != XCB_ATOM_NONE;
}

// With no session bus configured, libdbus autolaunches one on X11 the first time
// that anything in the process asks for it: it forks dbus-launch, starts a
// dbus-daemon that outlives the window, and waits for both. Qt 6.4 first asks from
// the accessibility bridge; Qt 6.8 already while the application is made. Either
// way the bus would serve nothing: no assistive technology can be on it. So before
// the application exists, the session bus is pointed at its standard place, where
// none listens, and every request fails at once. A bus that the user configured, or
// an assistive technology's bus in AT_SPI_BUS_ADDRESS or on the root window, leaves
// everything as Qt does it.
void skipSessionBusAutolaunch(const QString& displayOption) {
  if (sessionBusConfigured() || isSet("AT_SPI_BUS_ADDRESS") ||
      rootWindowAnnouncesAccessibilityBus(displayOption)) {
    return;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + standardSessionBusPath().c_str());
  // The desktop portal is reached over the session bus, so it is not there either.
  // Qt 6.8 asks it for its version as the application is made and deletes the
  // object that waits for the answer only from the event loop, once the failure
  // comes back: a program that ends before then (a display that cannot be opened, a
  // window closed at once) leaves that object behind.
  if (!isSet("QT_NO_XDG_DESKTOP_PORTAL")) {
    qputenv("QT_NO_XDG_DESKTOP_PORTAL", "1");
  }
}

}  // namespace

StartUp::StartUp(int argc, char** argv, const CommandLine& commandLine) {
  if (argc > 0 && argv != nullptr && argv[0] != nullptr && *argv[0] != '\0') {
    invokedAs = argv[0];
  }
  checkDisplay(commandLine);
  skipDesktopThemePlugin();
  skipSessionBusAutolaunch(commandLine.display);
  previousHandler = qInstallMessageHandler(holdUntilStarted);
}

void StartUp::applicationMade() {
  qInstallMessageHandler(previousHandler);
  for (const QString& warning : std::exchange(heldWarnings(), {})) {
    qWarning("%s", qPrintable(warning));
  }
}

}  // namespace host
