#include "host/start_up.h"

#include "host/command_line.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QString>
#include <QVersionNumber>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include <xcb/xcb.h>
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include <wayland-client.h>
#endif

namespace host {

namespace {

// Set, and not empty. Qt's own reading of the environment, which is safe beside
// Qt's threads.
bool isSet(const char* name) {
  return !qEnvironmentVariableIsEmpty(name);
}

// The page draws with Fusion in its own theme's colours, so of a desktop theme
// plugin it needs only the user's reading settings (the interface font, Large
// Text, high contrast, the caret's blink), which the layer's host reads where the
// session keeps them, for a fraction of the cost. On GTK-based desktops Qt would
// load the GTK 3 theme for them, which starts GTK itself before the first frame. A
// theme named in QT_QPA_PLATFORMTHEME is still loaded, and then followed.
void skipDesktopThemePlugin() {
  if (!isSet("QT_QPA_PLATFORMTHEME")) {
    QGuiApplication::setDesktopSettingsAware(false);
  }
}

// Where a session bus listens by convention: $XDG_RUNTIME_DIR/bus.
QByteArray standardSessionBusPath() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  return (runtime.isEmpty() ? QByteArrayLiteral("/nonexistent") : runtime) + "/bus";
}

bool sessionBusConfigured() {
  std::error_code error;
  return isSet("DBUS_SESSION_BUS_ADDRESS") ||
         std::filesystem::exists(standardSessionBusPath().toStdString(), error);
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
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + standardSessionBusPath());
  // The desktop portal is reached over the session bus, so it is not there either.
  // Qt 6.8 asks it for its version as the application is made and deletes the
  // object that waits for the answer only from the event loop, once the failure
  // comes back: a program that ends before then (a display that cannot be opened, a
  // window closed at once) leaves that object behind.
  if (!isSet("QT_NO_XDG_DESKTOP_PORTAL")) {
    qputenv("QT_NO_XDG_DESKTOP_PORTAL", "1");
  }
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Whether the compositor draws windows' title bars itself (xdg-decoration: Plasma,
// sway and most wlroots desktops offer it; GNOME and Weston do not). Asked on a
// connection of our own, made only on Wayland, before the first window exists.
bool compositorDecoratesWindows() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    return false;
  }
  bool decorates = false;
  static constexpr wl_registry_listener listener = {
      .global =
          [](void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
             std::uint32_t /*version*/) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
              *static_cast<bool*>(data) = true;
            }
          },
      .global_remove = [](void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {},
  };
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, &decorates);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return decorates;
}
#endif

// A client buffer integration's name that no plugin has: Qt then uses none.
constexpr const char* noBufferIntegration = "none";

// Qt 6.4's Wayland client loads its OpenGL client buffer integration (libEGL's Mesa
// driver, the software rasteriser and LLVM) as the first window is shown, only to
// ask whether it may draw the window's title bar: without one it draws none. The
// page paints in software into shared memory and never draws with OpenGL. Where
// the compositor draws the title bar itself, Qt's question has no use, so the
// integration is pointed at a name that has no plugin; Qt says so in two warnings
// of its own making, which are kept from the user (dropNotices). On GNOME
// and Weston Qt 6.4 draws the title bar, and keeps the integration it needs for
// that. Qt 6.8 loads the integration only for a window that draws with OpenGL, so
// a build with it asks nothing; nor where the user named an integration, or where
// Qt's connection takes over a socket handed over in WAYLAND_SOCKET (a second
// connection would reach another compositor, or none).
bool skipUnusedBufferIntegration([[maybe_unused]] bool waylandSocketHandedOver) {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
  if (isSet("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION") || waylandSocketHandedOver ||
      QGuiApplication::platformName() != QLatin1String("wayland") ||
      QLibraryInfo::version() >= QVersionNumber(6, 8) || !compositorDecoratesWindows()) {
    return false;
  }
  qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", noBufferIntegration);
  return true;
#else
  return false;
#endif
}

}  // namespace

StartUp::StartUp(int argc, char** argv, const CommandLine& commandLine)
    : _invokedAs(argc > 0 && argv != nullptr && argv[0] != nullptr && *argv[0] != '\0'
                     ? QByteArray(argv[0])
                     : QByteArrayLiteral("corvale-demo")) {
  // A window system named on the command line or in QT_QPA_PLATFORM, or an X11
  // display named with -display, is Qt's to open: it says itself if it cannot.
  if (commandLine.platform.isEmpty() && commandLine.display.isEmpty() &&
      !isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
    noDisplay(QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set"));
  }
  skipDesktopThemePlugin();
  skipSessionBusAutolaunch(commandLine.display);
  _waylandSocketHandedOver = isSet("WAYLAND_SOCKET");
  current = this;
  _passOn = qInstallMessageHandler(holdUntilStarted);
}

StartUp::~StartUp() {
  const QtMessageHandler installed = qInstallMessageHandler(_passOn);
  if (installed != holdUntilStarted && installed != dropNotices) {
    qInstallMessageHandler(installed);  // one installed since, which is not ours to remove
  }
  current = nullptr;
}

void StartUp::applicationMade() {
  qInstallMessageHandler(_passOn);
  passOnHeld();
  _integrationSkipped = skipUnusedBufferIntegration(_waylandSocketHandedOver);
  qInstallMessageHandler(dropNotices);
}

// While the window system starts, Qt's messages are held back: if it cannot start
// (a display that is set but cannot be reached), Qt's fatal message comes before
// any window system is there, and the first warning held names the cause in one
// clear line instead of a screenful and a core dump. A fatal message once the
// window system is there is about something else: it goes out as it is, after
// what was held.
void StartUp::holdUntilStarted(QtMsgType type, const QMessageLogContext& context,
                               const QString& text) {
  if (type == QtFatalMsg) {
    if (QGuiApplication::platformName().isEmpty()) {
      QString cause = text;
      for (const Message& held : current->_held) {
        if (held.type == QtWarningMsg || held.type == QtCriticalMsg) {
          cause = held.text;
          break;
        }
      }
      current->noDisplay(cause);
    }
    current->passOnHeld();
    current->_passOn(type, context, text);
    return;  // Qt ends the program
  }
  current->_held.push_back(
      {type, context.category, context.file, context.function, context.line, text});
}

void StartUp::passOnHeld() {
  for (const Message& held : std::exchange(_held, {})) {
    const QMessageLogContext context(held.file.constData(), held.line, held.function.constData(),
                                     held.category.constData());
    _passOn(held.type, context, held.text);
  }
}

namespace {

// Qt 6.11's accessibility bridge warns each time that a client of the accessibility
// bus asks the application for a bus of its own. libatspi, which Orca and every
// other assistive technology on the desktop use, asks each application it meets for
// one, to talk to it directly; an application with none refuses, and libatspi then
// talks to it over the accessibility bus, as it does with an application that
// answers with no address. Qt 6.4 and 6.8 refuse as 6.11 does, and say nothing.
bool isBusAddressNotice(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  return type == QtWarningMsg && context.category != nullptr &&
         std::strcmp(context.category, "qt.accessibility.atspi") == 0 &&
         text == QLatin1String(R"(AtSpiAdaptor::applicationInterface does not implement )"
                               R"("GetApplicationBusAddress" "/org/a11y/atspi/accessible/root")");
}

// Qt 6.11 registers the application with the desktop portal under its desktop
// entry's name, once as it starts and once more as the portal's service appears,
// and warns when the portal refuses. The portal refuses the second registration
// where the first was made, or where the connection has already been known to it
// by another call ("already associated"), and it refuses the name of a program that
// is not installed, whose desktop entry it cannot find (a build tree's). After a
// first registration the program stays registered; otherwise the portal knows it as
// it knows any program of the desktop that has not registered. The page asks the
// portal only for the desktop's settings, which it gives every program alike. Qt
// 6.4 and 6.8 do not register.
bool isPortalRegistrationNotice(QtMsgType type, const QMessageLogContext& context,
                                const QString& text) {
  if (type != QtWarningMsg || context.category == nullptr ||
      std::strcmp(context.category, "qt.qpa.services") != 0) {
    return false;
  }
  static constexpr QLatin1StringView refused(
      R"(Failed to register with host portal QDBusError("org.freedesktop.portal.Error.Failed", )"
      R"("Could not register app ID: )");
  return text ==
             refused + QLatin1String(R"(Connection already associated with an application ID"))") ||
         text == refused + QStringLiteral("App info not found for '%1'\")")
                               .arg(QGuiApplication::desktopFileName());
}

}  // namespace

// Passes on every message but those that say nothing is wrong: the two with which
// Qt's Wayland client notes that the integration named above has no plugin, when the
// start-up named it, the accessibility bridge's refusal of a bus of its own, and the
// portal's refusals of Qt's registration.
void StartUp::dropNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const bool integrationNotice =
      current->_integrationSkipped && type == QtWarningMsg && context.category != nullptr &&
      std::strcmp(context.category, "qt.qpa.wayland") == 0 &&
      (text == QStringLiteral("Failed to load client buffer integration: \"%1\"")
                   .arg(QLatin1String(noBufferIntegration)) ||
       (current->_noticeBegun &&
        text.startsWith(QLatin1String("Available client buffer integrations:"))));
  current->_noticeBegun = integrationNotice;
  if (!integrationNotice && !isBusAddressNotice(type, context, text) &&
      !isPortalRegistrationNotice(type, context, text)) {
    current->_passOn(type, context, text);
  }
}

// Without a display Qt's window-system plugin aborts with a core dump; say what
// is wrong instead, and how to run anyway: the command as the user typed it (an
// installed `corvale-demo`, or a path into a build tree), so that the advice can be
// pasted as it stands.
void StartUp::noDisplay(const QString& detail) const {
  std::fprintf(stderr,
               "corvale-demo: cannot open a window (%s); run it in a desktop session,"
               " or without one under a virtual display: xvfb-run %s\n",
               detail.trimmed().toLocal8Bit().constData(), _invokedAs.constData());
  std::fflush(stderr);
  // At once, without the process's own destructors: this may run inside Qt's
  // message handler, where what Qt's destructors would say bypasses it.
  std::_Exit(1);
}

}  // namespace host
