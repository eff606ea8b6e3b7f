// The counter page, driven through real Qt input events on the real widgets.

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QToolTip>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "page.h"
#include "ui/probe.h"
#include "ui/qt/tree/element_tree.h"
#include "ui/theme.h"

Q_DECLARE_METATYPE(ui::ReadingSettings)

class PageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { failOnQtWarnings(); }
  void startsOnTheHomePageAtZero();
  void windowTitleIsTheApplicationsNotThePages();
  void pressesRaiseCount_data();
  void pressesRaiseCount();
  void burstOfInputIsOneRebuildBeforeTheFrame();
  void pressSetsOneProperty();
  void countWrapsFromLargestToSmallest();
  void typedTextSurvivesPresses();
  void typingAndClearingChangeNothingElse();
  void editingKeysActAsInAPlainLineEdit();
  void desktopKeysCloseTheWindow_data();
  void desktopKeysCloseTheWindow();
  void pasteAtTheFieldsLimitKeepsWholeCharacters();
  void whatDoesNotFitIsSaid_data();
  void whatDoesNotFitIsSaid();
  void keyboardPressesTheButton();
  void accessibleNamesAndRoles();
  void characterBoxesLieOnTheirInk_data();
  void characterBoxesLieOnTheirInk();
  void pageIsEnglishLeftToRight();
  void readingSettingsReachEveryText_data();
  void readingSettingsReachEveryText();
  void changedReadingSettingsKeepWhatWasTyped();
};

namespace {

void click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

// Presses each key of a sequence as QTest::keySequence does, through the same
// route, with the text that it gives: a character key's own character, none for
// any other key. QTest looks that text up itself and warns about a key it knows no
// character for, such as a multimedia keyboard's Close key, one of Qt 6.11's
// bindings for closing a window.
void pressKeys(QWidget* target, const QKeySequence& keys) {
  for (uint i = 0; i < static_cast<uint>(keys.count()); ++i) {
    const Qt::Key key = keys[i].key();
    const QString text =
        key < Qt::Key_Escape ? QString(QChar(static_cast<char16_t>(key))).toLower() : QString();
    QTest::sendKeyEvent(QTest::Click, target, key, text, keys[i].keyboardModifiers());
  }
}

}  // namespace

void PageTest::startsOnTheHomePageAtZero() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  // The first and only window is the home page: no splash, no other page.
  QCOMPARE(QApplication::topLevelWidgets().count(), 1);
  QVERIFY(page.window->isVisible());
  QCOMPARE(page.title->text(), QStringLiteral("Corvale Demo Home Page"));
  QCOMPARE(page.count->text(), QStringLiteral("0"));
  QVERIFY(page.field->text().isEmpty());
  // The field's hint is a hint, not text in it (tests/e2e/test_x11.py sees it
  // drawn while the field is empty, and gone while it holds text), and no control
  // has the keyboard focus at start: it rests on the page's title.
  QCOMPARE(page.field->placeholderText(), QStringLiteral("Enter text"));
  QCOMPARE(page.window->focusWidget(), static_cast<QWidget*>(page.title));
  for (QWidget* control : {static_cast<QWidget*>(page.title), static_cast<QWidget*>(page.line),
                           static_cast<QWidget*>(page.count), static_cast<QWidget*>(page.field),
                           static_cast<QWidget*>(page.button)}) {
    QVERIFY2(control->isVisible(), control->metaObject()->className());
    QVERIFY(page.window->rect().contains(
        control->geometry().translated(control->parentWidget()->mapTo(page.window, QPoint(0, 0)))));
  }
  // Top to bottom: top bar, line, count, field; the number larger than the line.
  auto top = [&](QWidget* w) { return w->mapTo(page.window, QPoint(0, 0)).y(); };
  QVERIFY(top(page.title) < top(page.line));
  QVERIFY(top(page.line) < top(page.count));
  QVERIFY(top(page.count) < top(page.field));
  QVERIFY(page.count->fontInfo().pixelSize() > page.line->fontInfo().pixelSize());
  // The button floats in the bottom-right corner.
  const QPoint corner =
      page.button->mapTo(page.window, QPoint(page.button->width(), page.button->height()));
  QVERIFY(page.window->width() - corner.x() <= 24);
  QVERIFY(page.window->height() - corner.y() <= 24);
}

void PageTest::windowTitleIsTheApplicationsNotThePages() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  QCOMPARE(app.window()->windowTitle(), QStringLiteral("Corvale Demo"));
  QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Corvale Demo"));
  QCOMPARE(page.title->text(), QStringLiteral("Corvale Demo Home Page"));
}

void PageTest::pressesRaiseCount_data() {
  QTest::addColumn<int>("presses");
  QTest::addColumn<QString>("shown");
  QTest::newRow("one") << 1 << "1";
  QTest::newRow("seven") << 7 << "7";
  QTest::newRow("a thousand, ungrouped") << 1000 << "1000";
}

void PageTest::pressesRaiseCount() {
  QFETCH(int, presses);
  QFETCH(QString, shown);
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  for (int i = 0; i < presses; ++i) {
    click(page.button);
    Page::nextFrame();
  }
  QCOMPARE(page.count->text(), shown);
}

namespace {

// Every paint of a widget, with the rebuilds done by then, the count's text as
// it was painted, and whether the input had all been delivered.
class PaintLog final : public QObject {
 public:
  struct Paint {
    QObject* widget;
    std::uint64_t rebuilds;
    QString count;
    bool afterInput;
  };

  PaintLog(const Page& page, QObject* lastInput) : _count(page.count), _lastInput(lastInput) {
    qApp->installEventFilter(this);
  }
  PaintLog(const PaintLog&) = delete;
  PaintLog& operator=(const PaintLog&) = delete;
  ~PaintLog() override { qApp->removeEventFilter(this); }

  std::vector<Paint> paints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      paints.push_back({watched, ui::probe().rebuilds, _count->text(), _afterInput});
    } else if (event->type() == QEvent::KeyRelease && watched == _lastInput) {
      _afterInput = true;
    }
    return false;
  }

 private:
  QLabel* _count;
  QObject* _lastInput;
  bool _afterInput = false;
};

// Queue input for `widget`'s window as the window system queues it: the event
// loop delivers it, and what it posts is handled after it.
void queueClick(QWidget* widget) {
  QWindow* window = widget->window()->windowHandle();
  const QPoint centre = widget->rect().center();
  const QPointF local(widget->mapTo(widget->window(), centre));
  const QPointF global(widget->mapToGlobal(centre));
  QCoreApplication::postEvent(
      window, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      window, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                              Qt::NoButton, Qt::NoModifier));
}
void queueKey(QWidget* window, Qt::Key key, const QString& text) {
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QCoreApplication::postEvent(window->windowHandle(),
                                new QKeyEvent(type, key, Qt::NoModifier, text));
  }
}

}  // namespace

void PageTest::burstOfInputIsOneRebuildBeforeTheFrame() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  page.field->setFocus();
  QTest::qWait(50);  // the first frames are painted
  const ui::Probe before = ui::probe();
  PaintLog log(page, page.field);
  // Five clicks and a key typed in the field, all before the event loop runs:
  // the first click asks for a rebuild, and the clicks and the key ask for frames
  // (the button paints itself at once as it is pressed; the field asks to be
  // painted).
  for (int i = 0; i < 5; ++i) {
    queueClick(page.button);
  }
  queueKey(page.window, Qt::Key_X, QStringLiteral("x"));
  QVERIFY(QTest::qWaitFor([&] { return page.count->text() == QStringLiteral("5"); }));
  // every press counted...
  QCOMPARE(ui::probe().flushes - before.flushes, 1U);  // ...in one rebuild
  QCOMPARE(ui::probe().rebuilds - before.rebuilds, 1U);
  QCOMPARE(page.field->text(), QStringLiteral("x"));
  // The frame that follows is painted after that rebuild: it shows the new count
  // and the key together, and no paint after the input shows the old count.
  std::vector<QObject*> painted;
  for (const PaintLog::Paint& paint : log.paints) {
    if (paint.afterInput) {
      QCOMPARE(paint.rebuilds - before.rebuilds, 1U);
      QCOMPARE(paint.count, QStringLiteral("5"));
      painted.push_back(paint.widget);
    }
  }
  QVERIFY(std::ranges::find(painted, page.count) != painted.end());
  QVERIFY(std::ranges::find(painted, page.field) != painted.end());
}

void PageTest::pressSetsOneProperty() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  const ui::Probe before = ui::probe();
  click(page.button);
  Page::nextFrame();
  QCOMPARE(page.count->text(), QStringLiteral("1"));
  QCOMPARE(ui::probe().settingsApplied - before.settingsApplied, 1U);
  QCOMPARE(ui::probe().controlsRealised - before.controlsRealised, 0U);
  // The same widgets as before the press, not new ones.
  QCOMPARE(app.page().count, page.count);
  QCOMPARE(app.page().field, page.field);
  QCOMPARE(app.page().button, page.button);
}

void PageTest::countWrapsFromLargestToSmallest() {
  RunningApp app(true);
  app::MyHomePageStateTestAccess::setCounter(app.state(),
                                             std::numeric_limits<std::int64_t>::max() - 1);
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  const std::array expected = {"9223372036854775807", "-9223372036854775808",
                               "-9223372036854775807"};
  for (const char* text : expected) {
    click(page.button);
    Page::nextFrame();
    QCOMPARE(page.count->text(), QString::fromLatin1(text));
  }
}

void PageTest::typedTextSurvivesPresses() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  page.field->setFocus();
  typeText(page.field, QStringLiteral("héllo wörld"));
  QTest::keyClick(page.field, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(page.field, Qt::Key_Left, Qt::ShiftModifier);
  const int caret = page.field->cursorPosition();
  for (int i = 0; i < 3; ++i) {
    click(page.button);
    Page::nextFrame();
  }
  QCOMPARE(page.count->text(), QStringLiteral("3"));
  QCOMPARE(app.page().field, page.field);
  QCOMPARE(page.field->text(), QStringLiteral("héllo wörld"));
  QCOMPARE(page.field->selectedText(), QStringLiteral("ld"));
  QCOMPARE(page.field->cursorPosition(), caret);
  QVERIFY(page.field->hasFocus());  // pressing the button does not take the focus away
  // The undo history survived too: each undo step goes back through the typing.
  QTest::keyClick(page.field, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(page.field->text() != QStringLiteral("héllo wörld"));
}

void PageTest::typingAndClearingChangeNothingElse() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  click(page.button);
  click(page.button);
  Page::nextFrame();
  const ui::Probe before = ui::probe();
  page.field->setFocus();
  QTest::keyClicks(page.field, QStringLiteral("some text"));
  Page::nextFrame();
  QTest::keyClick(page.field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(page.field, Qt::Key_Backspace);
  Page::nextFrame();
  QVERIFY(page.field->text().isEmpty());
  QCOMPARE(page.count->text(), QStringLiteral("2"));
  QCOMPARE(ui::probe().rebuilds, before.rebuilds);
  QCOMPARE(ui::probe().settingsApplied, before.settingsApplied);
}

namespace {

// Where a plain line edit and the page's field differ, if they do.
QString difference(const QLineEdit& field, const QLineEdit& plain) {
  const auto state = [](const QLineEdit& edit) {
    return QStringLiteral("\"%1\" shown as \"%2\", caret %3, selected \"%4\", undo %5, redo %6")
        .arg(edit.text(), edit.displayText())
        .arg(edit.cursorPosition())
        .arg(edit.selectedText())
        .arg(edit.isUndoAvailable())
        .arg(edit.isRedoAvailable());
  };
  return state(field) == state(plain) ? QString()
                                      : QStringLiteral("the field: %1; a plain line edit: %2")
                                            .arg(state(field), state(plain));
}

}  // namespace

void PageTest::editingKeysActAsInAPlainLineEdit() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  QLineEdit plain;
  page.field->setFocus();
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const std::array keys = {
      Key{Qt::Key_C, {}},
      Key{Qt::Key_O, {}},
      Key{Qt::Key_P, {}},
      Key{Qt::Key_Y, {}},
      Key{Qt::Key_A, Qt::ControlModifier},  // select all
      Key{Qt::Key_C, Qt::ControlModifier},  // copy
      Key{Qt::Key_End, {}},
      Key{Qt::Key_V, Qt::ControlModifier},   // paste
      Key{Qt::Key_Home, Qt::ShiftModifier},  // select to the start
      Key{Qt::Key_X, Qt::ControlModifier},   // cut
      Key{Qt::Key_V, Qt::ControlModifier},
      Key{Qt::Key_V, Qt::ControlModifier},
      Key{Qt::Key_Z, Qt::ControlModifier},                      // undo
      Key{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},  // redo
      Key{Qt::Key_Backspace, Qt::ControlModifier},              // a word back
      Key{Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
      Key{Qt::Key_Insert, Qt::ControlModifier},  // copy, the other way
      Key{Qt::Key_Delete, {}},
      Key{Qt::Key_Insert, Qt::ShiftModifier},  // paste, the other way
  };
  for (const Key& key : keys) {
    QTest::keyClick(page.field, key.key, key.modifiers);
    const QString clipboard = QGuiApplication::clipboard()->text();
    QTest::keyClick(&plain, key.key, key.modifiers);
    const QString where = QKeySequence(key.key | key.modifiers).toString();
    QVERIFY2(difference(*page.field, plain).isEmpty(),
             qPrintable(where + QStringLiteral(": ") + difference(*page.field, plain)));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QVERIFY2(page.window->isVisible(), qPrintable(where + QStringLiteral(" closed the window")));
  }
  QVERIFY(!page.field->text().isEmpty());  // the keys did edit
}

void PageTest::desktopKeysCloseTheWindow_data() {
  QTest::addColumn<QKeySequence::StandardKey>("key");
  QTest::addColumn<QString>("focus");
  for (const auto& [key, name] :
       {std::pair{QKeySequence::Close, "close"}, std::pair{QKeySequence::Quit, "quit"}}) {
    for (const char* focus : {"window", "field", "button"}) {
      QTest::addRow("%s, focus on the %s", name, focus) << key << QString::fromLatin1(focus);
    }
  }
}

void PageTest::desktopKeysCloseTheWindow() {
  QFETCH(QKeySequence::StandardKey, key);
  QFETCH(QString, focus);
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
  if (bindings.isEmpty()) {
    QSKIP("this platform has no binding for the key (tests/close_window_test.py has X11's)");
  }
  if (focus == QLatin1String("field")) {
    page.field->setFocus();
    QTest::keyClicks(page.field, QStringLiteral("typed"));
  } else if (focus == QLatin1String("button")) {
    page.field->setFocus();
    QTest::keyClick(page.field, Qt::Key_Tab);
    QVERIFY(page.button->hasFocus());
  }
  QWidget* target =
      QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : page.window;
  for (const QKeySequence& binding : bindings) {
    page.window->show();
    QVERIFY(QTest::qWaitForWindowActive(page.window));
    pressKeys(target, binding);
    QVERIFY2(QTest::qWaitFor([&] { return !page.window->isVisible(); }),
             qPrintable(binding.toString()));
  }
}

void PageTest::pasteAtTheFieldsLimitKeepsWholeCharacters() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  page.field->setFocus();
  const qsizetype room = page.field->maxLength();
  // The limit falls between the two halves of the emoji.
  const QString pasted = QString(room - 1, QLatin1Char('a')) + QStringLiteral("😀b");
  QGuiApplication::clipboard()->setText(pasted);
  QTest::keyClick(page.field, Qt::Key_V, Qt::ControlModifier);
  const QString text = page.field->text();
  QCOMPARE(text.size(), room - 1);
  QVERIFY(!text.back().isSurrogate());
  QCOMPARE(text, pasted.left(room - 1));
  QTest::keyClick(page.field, Qt::Key_Backspace);  // the field is still editable as usual
  QCOMPARE(page.field->text().size(), room - 2);
}

// Whatever is put in the field arrives whole, or the person is told how much went in
// and how much did not, beside the field. What went in is the start of what was
// pasted, and select all and copy give exactly that back.
void PageTest::whatDoesNotFitIsSaid_data() {
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("kept");
  QTest::addColumn<QString>("message");
  const QString letters = QStringLiteral("pasted, kept ");
  const QString fits = letters.repeated(2000);
  const QString forty = letters.repeated(40'000 / letters.size() + 1).left(40'000);
  const QString megabyte = letters.repeated((1 << 20) / letters.size() + 1).left(1 << 20);
  const qsizetype room = 32'767;
  QTest::newRow("26,000 characters: all of them") << fits << fits << QString();
  QTest::newRow("40,000 characters")
      << forty << forty.left(room)
      << QStringLiteral(
             "Only 32,767 of the 40,000 characters fit in the field; 7,233 were left out.");
  QTest::newRow("a megabyte")
      << megabyte << megabyte.left(room)
      << QStringLiteral(
             "Only 32,767 of the 1,048,576 characters fit in the field; 1,015,809 were left out.");
  // The limit falls between the two halves of an emoji: the emoji is left out whole.
  const QString emoji = QString(room - 1, QLatin1Char('a')) + QStringLiteral("😀b");
  QTest::newRow("an emoji at the limit")
      << emoji << emoji.left(room - 1)
      << QStringLiteral("Only 32,766 of the 32,768 characters fit in the field; 2 were left out.");
}

void PageTest::whatDoesNotFitIsSaid() {
  QFETCH(QString, pasted);
  QFETCH(QString, kept);
  QFETCH(QString, message);
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  QToolTip::hideText();
  page.field->setFocus();
  QGuiApplication::clipboard()->setText(pasted);
  QTest::keyClick(page.field, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  QCOMPARE(page.field->text().size(), kept.size());
  QVERIFY(page.field->text() == kept);
  QGuiApplication::clipboard()->clear();
  QTest::keyClick(page.field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(page.field, Qt::Key_C, Qt::ControlModifier);
  QVERIFY(QGuiApplication::clipboard()->text() == kept);
  if (message.isEmpty()) {
    QVERIFY2(!QToolTip::isVisible(), qPrintable(QToolTip::text()));
    return;
  }
  QVERIFY(QTest::qWaitFor([&] { return QToolTip::text() == message; }));
  QCOMPARE(QToolTip::text(), message);
  QVERIFY(QToolTip::isVisible());
  // A key typed into the full field is not lost without a word either.
  if (kept.size() == page.field->maxLength()) {
    QTest::keyClick(page.field, Qt::Key_End);
    QTest::keyClick(page.field, Qt::Key_Z);
    QVERIFY(page.field->text() == kept);
    const QString full = QStringLiteral("The field is full: the character was not added.");
    QVERIFY(QTest::qWaitFor([&] { return QToolTip::text() == full; }));
  }
  QToolTip::hideText();
}

void PageTest::keyboardPressesTheButton() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  // From the title, where the focus starts, Shift+Tab goes to the last control.
  QVERIFY(QTest::qWaitForWindowActive(page.window));
  QTest::keyClick(page.window, Qt::Key_Backtab, Qt::ShiftModifier);
  QVERIFY(page.button->hasFocus());
  page.field->setFocus();
  QTest::keyClick(page.window, Qt::Key_Tab);
  QVERIFY(page.button->hasFocus());
  QTest::keyClick(page.button, Qt::Key_Space);
  Page::nextFrame();
  QCOMPARE(page.count->text(), QStringLiteral("1"));
  QTest::keyClick(page.button, Qt::Key_Return);
  QTest::keyClick(page.button, Qt::Key_Enter, Qt::KeypadModifier);
  Page::nextFrame();
  QCOMPARE(page.count->text(), QStringLiteral("3"));
}

void PageTest::accessibleNamesAndRoles() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(page.button);
  QCOMPARE(button->role(), QAccessible::Button);
  QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Increment"));
  // Its tooltip says the same (tests/e2e/test_x11.py hovers over it to see it).
  QCOMPARE(page.button->toolTip(), QStringLiteral("Increment"));
  QAccessibleInterface* count = QAccessible::queryAccessibleInterface(page.count);
  QCOMPARE(count->role(), QAccessible::StaticText);
  QCOMPARE(count->text(QAccessible::Name), QStringLiteral("0"));
  QCOMPARE(QAccessible::queryAccessibleInterface(page.line)->text(QAccessible::Name),
           page.line->text());
  QAccessibleInterface* field = QAccessible::queryAccessibleInterface(page.field);
  QCOMPARE(field->role(), QAccessible::EditableText);
  QVERIFY(field->state().editable);
  QCOMPARE(field->text(QAccessible::Description), QStringLiteral("Enter text"));
  // The button's action presses it, as a screen reader's user would.
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QVERIFY(QTest::qWaitFor([&] { return count->text(QAccessible::Name) == QStringLiteral("1"); }));
}

namespace {

// A run of columns that hold ink, in device pixels of the field's image.
struct Ink {
  int first;
  int last;
  int top;
  int bottom;
};

// The glyphs as drawn: the runs of columns, inside the field's text margins and
// its border, that hold a pixel much darker than the field's surface. The caret is
// not drawn: the field has no focus.
std::vector<Ink> inkOf(QLineEdit& field) {
  const QImage image = field.grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  const QMargins margins = field.textMargins();
  const int left = qRound(margins.left() * ratio);
  const int right = image.width() - qRound(margins.right() * ratio);
  const int surface = qGray(image.pixel(left - 1, image.height() / 2));
  const int border = qCeil(4 * ratio);
  std::vector<Ink> runs;
  for (int x = left; x < right; ++x) {
    int top = image.height();
    int bottom = -1;
    for (int y = border; y < image.height() - border; ++y) {
      if (surface - qGray(image.pixel(x, y)) > 96) {
        top = std::min(top, y);
        bottom = y;
      }
    }
    if (bottom < 0) {
      continue;
    }
    if (!runs.empty() && runs.back().last == x - 1) {
      runs.back().last = x;
      runs.back().top = std::min(runs.back().top, top);
      runs.back().bottom = std::max(runs.back().bottom, bottom);
    } else {
      runs.push_back({x, x, top, bottom});
    }
  }
  return runs;
}

}  // namespace

// A magnifier asks for the box of the character at the caret after every caret move,
// and shows that part of the screen: each box must lie on the character's ink, in
// the text's first place and once the field has scrolled a long text to its end.
void PageTest::characterBoxesLieOnTheirInk_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("caret");
  // Letters whose ink fills their width (DejaVu Sans gives them side bearings under
  // half a pixel), apart, so that each is a run of ink of its own.
  const QString letters = QStringLiteral("T A V W X Y ");
  QTest::newRow("short, caret at the start") << letters << 0;
  QTest::newRow("long, scrolled to the caret at its end") << letters.repeated(12) << -1;
  QTest::newRow("long, caret in the middle") << letters.repeated(12) << 70;
}

void PageTest::characterBoxesLieOnTheirInk() {
  QFETCH(QString, text);
  QFETCH(int, caret);
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  page.field->setFocus();
  typeText(page.field, text);
  QTest::keyClick(page.field, Qt::Key_Home);
  for (int i = 0; i < (caret < 0 ? text.size() : caret); ++i) {
    QTest::keyClick(page.field, Qt::Key_Right);
  }
  page.window->setFocus();  // no caret in the picture; the field stays scrolled as it was
  QAccessibleTextInterface* accessible =
      QAccessible::queryAccessibleInterface(page.field)->textInterface();
  QVERIFY(accessible != nullptr);
  const std::vector<Ink> ink = inkOf(*page.field);
  QVERIFY(ink.size() >= 4);
  const qreal ratio = page.field->devicePixelRatioF();
  int checked = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i].isSpace()) {
      continue;
    }
    const QRect global = accessible->characterRect(i);
    const QRect box(page.field->mapFromGlobal(global.topLeft()), global.size());
    const int first = qRound(box.left() * ratio);
    const int last = qRound((box.right() + 1) * ratio) - 1;
    const QString where = QStringLiteral("character %1 '%2', box %3..%4 (device px)")
                              .arg(i)
                              .arg(text[i])
                              .arg(first)
                              .arg(last);
    const int visibleLeft = qRound(page.field->textMargins().left() * ratio);
    const int visibleRight =
        qRound((page.field->width() - page.field->textMargins().right()) * ratio);
    if (first < visibleLeft || last >= visibleRight) {
      continue;  // scrolled out of view, or cut by the field's edge
    }
    const auto drawn = std::ranges::find_if(
        ink, [&](const Ink& run) { return run.last >= first - 2 && run.first <= last + 2; });
    QVERIFY2(drawn != ink.end(), qPrintable(where + QStringLiteral(": no ink there")));
    QVERIFY2(std::abs(drawn->first - first) <= ratio && std::abs(drawn->last - last) <= ratio,
             qPrintable(where + QStringLiteral(", ink %1..%2").arg(drawn->first).arg(drawn->last)));
    QVERIFY2(qRound(box.top() * ratio) <= drawn->top &&
                 qRound((box.bottom() + 1) * ratio) > drawn->bottom,
             qPrintable(where + QStringLiteral(": rows %1..%2, ink rows %3..%4")
                                    .arg(qRound(box.top() * ratio))
                                    .arg(qRound((box.bottom() + 1) * ratio) - 1)
                                    .arg(drawn->top)
                                    .arg(drawn->bottom)));
    ++checked;
  }
  QVERIFY2(checked >= 4, qPrintable(QStringLiteral("only %1 characters in view").arg(checked)));
}

void PageTest::pageIsEnglishLeftToRight() {
  RunningApp app;
  const Page page = app.page();
  QVERIFY2(page, qPrintable(page.error));
  QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
  QCOMPARE(page.window->locale().name(), QStringLiteral("en_US"));
  QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  QCOMPARE(page.window->layoutDirection(), Qt::LeftToRight);
  // Left to right: the button stays in the bottom-right corner.
  QVERIFY(page.button->mapTo(page.window, QPoint(0, 0)).x() > page.window->width() / 2);
}

namespace {

ui::ReadingSettings serif18() {
  return ui::ReadingSettings{.font = ui::InterfaceFont{.family = "DejaVu Serif", .pixels = 24}};
}

// The page's texts as Qt resolves their fonts on the widgets: pixel size and face.
struct Texts {
  int title;
  int line;
  int count;
  int field;
  QString face;
};

Texts textsOf(const Page& page) {
  return {page.title->fontInfo().pixelSize(), page.line->fontInfo().pixelSize(),
          page.count->fontInfo().pixelSize(), page.field->fontInfo().pixelSize(),
          page.line->fontInfo().family()};
}

}  // namespace

// 18 pt is 24 px at 96 px to the inch; the title and the count keep their designed
// proportion to the line (20 and 28 to 14), and everything takes the desktop's face.
void PageTest::readingSettingsReachEveryText_data() {
  QTest::addColumn<ui::ReadingSettings>("reading");
  QTest::addColumn<int>("title");
  QTest::addColumn<int>("line");
  QTest::addColumn<int>("count");
  QTest::addColumn<QString>("face");
  QTest::newRow("as designed") << ui::ReadingSettings{} << 20 << 14 << 28 << "DejaVu Sans";
  QTest::newRow("DejaVu Serif 18") << serif18() << 34 << 24 << 48 << "DejaVu Serif";
  QTest::newRow("Large Text") << ui::ReadingSettings{.textScale = 1.5} << 30 << 21 << 42
                              << "DejaVu Sans";
}

void PageTest::readingSettingsReachEveryText() {
  QFETCH(ui::ReadingSettings, reading);
  QFETCH(int, title);
  QFETCH(int, line);
  QFETCH(int, count);
  QFETCH(QString, face);
  ui::qt::ElementTree tree(app::MyApp{}, nullptr, reading);
  tree.window()->show();
  QVERIFY(QTest::qWaitForWindowExposed(tree.window()));
  const Page page = Page::find(tree.window());
  QVERIFY2(page, qPrintable(page.error));
  const Texts texts = textsOf(page);
  QCOMPARE(texts.title, title);
  QCOMPARE(texts.line, line);
  QCOMPARE(texts.count, count);
  QCOMPARE(texts.field, line);
  QCOMPARE(texts.face, face);
  // Nothing is cut: every label has the room its text needs, and the window the
  // room its page needs.
  for (const QLabel* label : {page.title, page.line, page.count}) {
    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(label->text()));
  }
  QVERIFY(tree.window()->width() >= tree.window()->minimumSizeHint().width());
}

// The user sets a larger font and back while the program runs: the texts follow at
// once, and the field keeps its text, caret and focus, since nothing is made anew.
void PageTest::changedReadingSettingsKeepWhatWasTyped() {
  ui::qt::ElementTree tree(app::MyApp{});
  tree.window()->show();
  QVERIFY(QTest::qWaitForWindowExposed(tree.window()));
  const Page before = Page::find(tree.window());
  QVERIFY2(before, qPrintable(before.error));
  before.field->setFocus();
  typeText(before.field, QStringLiteral("kept as typed"));
  before.field->setCursorPosition(4);

  for (const ui::ReadingSettings& reading : {serif18(), ui::ReadingSettings{}}) {
    const std::uint64_t themed = ui::probe().themesForReading;
    tree.setReading(reading);
    Page::nextFrame();
    // One theme worked out for the change, which the shell and all below it share;
    // none where nothing is set.
    QCOMPARE(ui::probe().themesForReading - themed, reading == ui::ReadingSettings{} ? 0U : 1U);
    const Page after = Page::find(tree.window());
    QVERIFY2(after, qPrintable(after.error));
    QCOMPARE(after.field, before.field);
    QCOMPARE(after.line, before.line);
    QCOMPARE(after.field->text(), QStringLiteral("kept as typed"));
    QCOMPARE(after.field->cursorPosition(), 4);
    QVERIFY(after.field->hasFocus());
    QCOMPARE(textsOf(after).line, reading.font ? 24 : 14);
    QCOMPARE(textsOf(after).count, reading.font ? 48 : 28);
  }
}

QTEST_MAIN(PageTest)
#include "page_test.moc"
