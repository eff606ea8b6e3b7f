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
#include "ui/qt/element_tree.h"
#include "ui/qt/host.h"
#include "warnings.h"

namespace app {
// Starts the count near its limits; the shipped program has no way to.
struct MyHomePageStateTestAccess {
  static void setCounter(MyHomePageState& state, std::int64_t value) { state._counter = value; }
};
}  // namespace app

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

// The whole application, started as the host starts it.
class RunningApp {
 public:
  RunningApp() : _host(_argc, nullptr) {
    app::main();
    window()->resize(480, 640);
    window()->activateWindow();
    _active = QTest::qWaitForWindowActive(window());
  }

  [[nodiscard]] QWidget* window() const { return _host.tree()->window(); }
  // The page, once its window is active.
  [[nodiscard]] Page page() const {
    if (!_active) {
      Page none;
      none.error = QStringLiteral("the window never became active");
      return none;
    }
    return Page::find(window());
  }
  [[nodiscard]] app::MyHomePageState& state() const {
    return static_cast<app::MyHomePageState&>(*_host.tree()->findState(typeid(app::MyHomePage)));
  }

 private:
  int _argc = 0;
  ui::qt::Host _host;
  bool _active = false;
};
