#pragma once

// The page as a user sees it: its window and its controls, found the way a person
// finds them, by what they show.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/main.h"
#include "app/my_home_page_state.h"
#include "shown_window.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/qt/host.h"
#include "ui/start.h"
#include "ui/state_object.h"
#include "warnings.h"

namespace app {
// Starts the count near its limits; the shipped program has no way to.
struct MyHomePageStateTestAccess {
  static void setCounter(MyHomePageState& state, std::int64_t value) { state._counter = value; }
};
}  // namespace app

// The application's home page with its state object in reach of the test: a
// stateful kind of the tests' own that mounts the page's state object inside its
// own, through the layer's MountedState, and passes its update requests on. The
// page is built by the application's own state object, as it is in the program;
// its description stays the one it was made with.
struct ReachableHomePage {
  using Role = ui::Stateful;

  app::MyHomePage page;

  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const;
  friend bool operator==(const ReachableHomePage&, const ReachableHomePage&) = default;
};

class ReachableHomePageState final : public ui::StateObject<ReachableHomePage>,
                                     private ui::RebuildTarget {
 public:
  explicit ReachableHomePageState(const app::MyHomePage& page) : _home(page, *this) {
    onScreen = this;
  }
  ReachableHomePageState(const ReachableHomePageState&) = delete;
  ReachableHomePageState& operator=(const ReachableHomePageState&) = delete;
  ~ReachableHomePageState() override {
    if (onScreen == this) {
      onScreen = nullptr;
    }
  }

  [[nodiscard]] ui::Description build(const ui::BuildContext& context) const override {
    return _home.build(context);
  }
  [[nodiscard]] app::MyHomePageState& home() const {
    return static_cast<app::MyHomePageState&>(_home.object());
  }

  static inline ReachableHomePageState* onScreen = nullptr;  // the newest one made

 private:
  void markNeedsRebuild() override {
    requestUpdate([] {});
  }

  ui::MountedState _home;
};

inline std::unique_ptr<ui::StateObjectBase> ReachableHomePage::createState() const {
  return std::make_unique<ReachableHomePageState>(page);
}

// Types `text` into `widget` one key press per character, with the character as
// the event's text, as a keyboard with that character (or an input method) sends it.
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// The page's controls, found afresh. A fixture does not stop the test binary:
// where the page cannot be found, `error` says why and the test in progress
// fails at its `QVERIFY2(page, qPrintable(page.error))`.
struct Page {
  QWidget* window = nullptr;
  QLabel* title = nullptr;
  QLabel* line = nullptr;
  QLabel* count = nullptr;
  QLineEdit* field = nullptr;
  QAbstractButton* button = nullptr;
  QString error;

  explicit operator bool() const { return error.isEmpty(); }

  static Page find(QWidget* window) {
    Page page;
    page.window = window;
    QList<QLabel*> others;
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text() == QLatin1String("Corvale Demo Home Page")) {
        page.title = label;
      } else if (label->text() == QLatin1String("You have pushed the button this many times:")) {
        page.line = label;
      } else {
        others << label;
      }
    }
    page.field = window->findChild<QLineEdit*>();
    page.button = window->findChild<QAbstractButton*>();
    // The count is the one label left: a stray label must not pass for it.
    if (others.size() == 1) {
      page.count = others.constFirst();
    } else {
      page.error = QStringLiteral(
                       "the page shows %1 labels besides its title and its line; the count must "
                       "be the one")
                       .arg(others.size());
    }
    if (page.title == nullptr || page.line == nullptr || page.field == nullptr ||
        page.button == nullptr) {
      page.error = QStringLiteral("the page lacks its title, its line, its field or its button");
    }
    return page;
  }

  // Lets the event loop run up to the next frame: the pending rebuild, then paint.
  static void nextFrame() { QCoreApplication::processEvents(); }
};

// The whole application, started as the host starts it; with `stateInReach`, its
// root as the application describes it but with the home page's state object in
// the test's reach (see state()).
class RunningApp {
 public:
  explicit RunningApp(bool stateInReach = false) : _host(_argc, nullptr) {
    if (stateInReach) {
      auto shell = *app::MyApp{}.build(ui::BuildContext::root()).as<ui::ApplicationShell>();
      shell.home = ReachableHomePage{.page = *shell.home.as<app::MyHomePage>()};
      ui::start(shell);
      _state = &ReachableHomePageState::onScreen->home();
    } else {
      app::main();
    }
    _window = shownWindow();
    window()->resize(480, 640);
    window()->activateWindow();
    _active = QTest::qWaitForWindowActive(window());
  }

  [[nodiscard]] QWidget* window() const { return _window; }
  // The page, once its window is active.
  [[nodiscard]] Page page() const {
    if (!_active) {
      Page none;
      none.error = QStringLiteral("the window never became active");
      return none;
    }
    return Page::find(window());
  }
  // The home page's state object; only with `stateInReach`.
  [[nodiscard]] app::MyHomePageState& state() const { return *_state; }

 private:
  int _argc = 0;
  ui::qt::Host _host;
  app::MyHomePageState* _state = nullptr;
  QWidget* _window = nullptr;  // the host's, for as long as the host is there
  bool _active = false;
};
