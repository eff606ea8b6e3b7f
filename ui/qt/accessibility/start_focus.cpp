// Where the keyboard focus starts: the same whatever Qt's version.

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <QWidget>

#include "ui/qt/accessibility/start_focus.h"

namespace ui::qt {

namespace {

// Hands the focus at start from the window to the window's first text (the page's
// title) as the window first shows, unless something else took it meanwhile. A screen
// reader hears the window's name as it gets the focus, then the title, and takes the
// title as where the user is. Were the window itself that place, Orca 48 would take
// the first key as the moment to look for a focused control inside it, and find the
// one that the key has just moved to there without a word: a frame is, to it, a
// place where the focus has not arrived yet. The title takes no focus from a click
// or from Tab, and shows none.
class StartFocus final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QWidget*>(watched);
      window->removeEventFilter(this);
      if (window->focusWidget() == window) {
        for (QWidget* next = window->nextInFocusChain(); next != window;
             next = next->nextInFocusChain()) {
          if (qobject_cast<QLabel*>(next) != nullptr && next->isVisibleTo(window)) {
            next->setFocus(Qt::OtherFocusReason);
            break;
          }
        }
      }
      deleteLater();
    }
    return false;
  }
};

}  // namespace

void prepareWindowFocus(QWidget* window) {
  window->setFocusPolicy(Qt::NoFocus);
  window->setFocus();
  window->installEventFilter(new StartFocus(window));
}

}  // namespace ui::qt
