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

struct Page {
  QWidget* window = nullptr;
  QLabel* title = nullptr;
  QLabel* line = nullptr;
  QLabel* count = nullptr;
  QLineEdit* field = nullptr;
  QAbstractButton* button = nullptr;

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
    // The count is the one label left: a stray label must not pass for it.
    if (others.size() != 1) {
      qFatal("the page shows %d labels besides its title and its line; the count must be the one",
             static_cast<int>(others.size()));
    }
    page.count = others.constFirst();
    page.field = window->findChild<QLineEdit*>();
    page.button = window->findChild<QAbstractButton*>();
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
    if (!QTest::qWaitForWindowActive(window())) {
      qFatal("the window never became active");
    }
  }

  [[nodiscard]] QWidget* window() const { return _host.tree()->window(); }
  [[nodiscard]] Page page() const { return Page::find(window()); }
  [[nodiscard]] app::MyHomePageState& state() const {
    return static_cast<app::MyHomePageState&>(*_host.tree()->findState(typeid(app::MyHomePage)));
  }

 private:
  int _argc = 0;
  ui::qt::Host _host;
};
