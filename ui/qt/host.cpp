#include "ui/qt/host.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "ui/qt/element_tree.h"
#include "ui/start.h"

namespace ui::qt {

namespace {

Host* currentHost = nullptr;

bool isSet(const char* name) {
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): before any thread
  return value != nullptr && *value != '\0';
}

// Without a display Qt's window-system plugin aborts with a core dump; say what
// is wrong instead, and how to run anyway.
[[noreturn]] void noDisplay(const char* detail) {
  std::fprintf(stderr,
               "corvale-demo: cannot open a window (%s); run it in a desktop session,"
               " or without one under a virtual display: xvfb-run corvale-demo\n",
               detail);
  std::exit(1);  // NOLINT(concurrency-mt-unsafe)
}

void checkDisplay() {
  if (!isSet("QT_QPA_PLATFORM") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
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

}  // namespace

Host::Host(int& argc, char** argv, const HostSettings& settings) {
  QCoreApplication::setApplicationName(QString::fromUtf8(settings.applicationName));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(settings.version));
  QGuiApplication::setDesktopFileName(QString::fromUtf8(settings.desktopFileName));
  if (QCoreApplication::instance() == nullptr) {
    checkDisplay();
    const QtMessageHandler previous = qInstallMessageHandler(holdUntilStarted);
    _ownedApplication = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& warning : std::exchange(heldWarnings(), {})) {
      qWarning("%s", qPrintable(warning));
    }
  }
  // One look everywhere, whatever the desktop's theme: the page's colours come
  // from its own theme, and Fusion draws them faithfully.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  currentHost = this;
}

Host::~Host() {
  // The widgets go before the application that they belong to.
  _tree.reset();
  if (currentHost == this) {
    currentHost = nullptr;
  }
}

Host* Host::current() {
  return currentHost;
}

void Host::start(const Description& root) {
  _tree.reset();
  _tree = std::make_unique<ElementTree>(root);
  if (QWidget* window = _tree->window()) {
    window->show();
  }
}

int Host::run() {
  const int code = QApplication::exec();
  _tree.reset();
  return code;
}

}  // namespace ui::qt

namespace ui {

void start(const Description& root) {
  qt::Host* host = qt::Host::current();
  if (host == nullptr) {
    qFatal("ui::start: no host; make a ui::qt::Host before starting");
  }
  host->start(root);
}

}  // namespace ui
