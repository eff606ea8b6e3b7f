#include "ui/qt/host.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QStyleFactory>
#include <QStyleHints>
#include <QWidget>
#include <optional>

#include "ui/qt/controls/roles.h"
#include "ui/qt/desktop/desktop_formats.h"
#include "ui/qt/desktop/desktop_settings.h"
#include "ui/qt/tree/element_tree.h"
#include "ui/theme.h"

namespace ui::qt {

namespace {

// One look everywhere, whatever the desktop's theme: the page's colours come from
// its own theme, and Fusion draws them faithfully. Set before the application
// exists, Fusion is the only style made; set after, Qt first makes and polishes
// the platform's default style.
void useFusion() {
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

}  // namespace

Host::Host(int& argc, char** argv, const HostSettings& settings) {
  QCoreApplication::setApplicationName(QString::fromUtf8(settings.applicationName));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(settings.version));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(settings.desktopFileName));
  useFusion();
  if (QCoreApplication::instance() == nullptr) {
    _ownedApplication = std::make_unique<QApplication>(argc, argv);
  }
  static const bool rolesInstalled = [] {
    QAccessible::installFactory(accessibleInterfaceFor);
    return true;
  }();
  (void)rolesInstalled;
  _ownFont = QGuiApplication::font();
  _ownFlashTime = QGuiApplication::styleHints()->cursorFlashTime();
  _ownIconTheme = QIcon::themeName();
  _desktop = std::make_unique<DesktopSettingsReader>();
  QObject::connect(_desktop.get(), &SettingsSource::changed, _desktop.get(),
                   [this] { follow(_desktop->read()); });
  installStarter(this);
}

Host::~Host() {
  // The widgets go before the application that they belong to.
  dropTree();
  _desktop.reset();
  QGuiApplication::setFont(_ownFont);
  QGuiApplication::styleHints()->setCursorFlashTime(_ownFlashTime);
  if (QIcon::themeName() != _ownIconTheme) {
    QIcon::setThemeName(_ownIconTheme);
  }
  uninstallStarter(this);
}

void Host::start(const Description& root) {
  // Not settled here: `start` may run inside an event of a widget that is going.
  _tree.reset();
  const DesktopSettings desktop = _desktop->waitForSettings();
  follow(desktop);
  _tree = std::make_unique<ElementTree>(root, static_cast<ProcessSettings*>(this), desktop.reading);
  if (QWidget* window = _tree->window()) {
    window->show();
  }
}

int Host::run() {
  const int code = QApplication::exec();
  dropTree();
  return code;
}

// Outside of any event of theirs (the loop has ended, or the host is going), so
// the widgets that the tree queued for deletion can go at once.
void Host::dropTree() {
  if (_tree) {
    _tree.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The desktop's interface font becomes the application's too, at the size the text
// is read at, so that what Qt draws by itself (the tooltip, the field's context
// menu) follows it as the page does; a steady or slower caret likewise; and the
// icon theme that the desktop names.
void Host::follow(const DesktopSettings& settings) {
  const ReadingSettings& reading = settings.reading;
  QFont font = _ownFont;
  if (const InterfaceFont* desktopFont = reading.fontToReadBy()) {
    font.setFamily(QString::fromStdString(desktopFont->family));
  }
  if (const std::optional<int> pixels = reading.textPixels(desktop_formats::pixelsOf(_ownFont))) {
    font.setPixelSize(*pixels);
  }
  if (font != QGuiApplication::font()) {
    QGuiApplication::setFont(font);
  }
  QGuiApplication::styleHints()->setCursorFlashTime(
      settings.cursorFlashTime.value_or(_ownFlashTime));
  followIconTheme(settings.iconTheme);
  if (_tree) {
    _tree->setReading(reading);
  }
}

// The icon theme that the desktop names, before the window is shown: Qt's GNOME
// title bar on Wayland looks for its buttons in that theme first; under the name
// that Qt falls back to where no desktop theme names one (hicolor, which has none of
// them), it searches hicolor's hundreds of folders twice for each button before it
// comes to Adwaita. Only the settings portal names one, where it leads (GNOME-like
// Wayland); elsewhere Qt's own name stays (hicolor with desktop settings off, a
// named platform theme's own with them on).
void Host::followIconTheme(const std::optional<QString>& desktopIcons) {
  const QString icons = desktopIcons.value_or(_ownIconTheme);
  if (icons != QIcon::themeName()) {
    QIcon::setThemeName(icons);
  }
}

// Names the application for task switchers, docks and screen readers.
void Host::setApplicationTitle(const QString& title) {
  QGuiApplication::setApplicationDisplayName(title);
}

// The whole application runs in the shell's locale: number formats, the text
// direction and the field's context menu.
void Host::setApplicationLocale(const QLocale& locale) {
  QLocale::setDefault(locale);
  QGuiApplication::setLayoutDirection(locale.textDirection());
}

}  // namespace ui::qt
