// The counter page, driven through real Qt input events on the real widgets.

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QToolTip>
#include <array>
#include <cstdint>
#include <limits>

#include "page.h"
#include "ui/probe.h"

class PageTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { failOnQtWarnings(); }
  void startsOnTheHomePageAtZero();
  void windowTitleIsTheApplicationsNotThePages();
  void pressesRaiseCount_data();
  void pressesRaiseCount();
  void burstOfPressesIsOneRebuild();
  void pressSetsOneProperty();
  void countWrapsFromLargestToSmallest();
  void typedTextSurvivesPresses();
  void typingAndClearingChangeNothingElse();
  void hintShowsOnlyWhileEmpty();
  void fieldOffersClipboardEditing();
  void pasteAtTheFieldsLimitKeepsWholeCharacters();
  void keyboardPressesTheButton();
  void tooltipShowsOnHover();
  void accessibleNamesAndRoles();
  void pageIsEnglishLeftToRight();
};

namespace {

void click(QAbstractButton* button) {
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace

void PageTest::startsOnTheHomePageAtZero() {
  RunningApp app;
  const Page page = app.page();
  // The first and only window is the home page: no splash, no other page.
  QCOMPARE(QApplication::topLevelWidgets().count(), 1);
  QVERIFY(page.window->isVisible());
  QVERIFY(page.title && page.line && page.count && page.field && page.button);
  QCOMPARE(page.title->text(), QStringLiteral("Corvale Demo Home Page"));
  QCOMPARE(page.count->text(), QStringLiteral("0"));
  QVERIFY(page.field->text().isEmpty());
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
  QCOMPARE(app.window()->windowTitle(), QStringLiteral("Corvale Demo"));
  QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Corvale Demo"));
  QCOMPARE(app.page().title->text(), QStringLiteral("Corvale Demo Home Page"));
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
  for (int i = 0; i < presses; ++i) {
    click(page.button);
    Page::nextFrame();
  }
  QCOMPARE(page.count->text(), shown);
}

void PageTest::burstOfPressesIsOneRebuild() {
  RunningApp app;
  const Page page = app.page();
  const ui::Probe before = ui::probe();
  for (int i = 0; i < 5; ++i) {
    click(page.button);  // all five land before the event loop reaches the next frame
  }
  QCOMPARE(page.count->text(), QStringLiteral("0"));  // not yet rebuilt...
  Page::nextFrame();
  QCOMPARE(page.count->text(), QStringLiteral("5"));  // ...and every press counted
  QCOMPARE(ui::probe().flushes - before.flushes, 1U);
  QCOMPARE(ui::probe().rebuilds - before.rebuilds, 1U);
}

void PageTest::pressSetsOneProperty() {
  RunningApp app;
  const Page page = app.page();
  const ui::Probe before = ui::probe();
  click(page.button);
  Page::nextFrame();
  QCOMPARE(page.count->text(), QStringLiteral("1"));
  QCOMPARE(ui::probe().propertiesSet - before.propertiesSet, 1U);
  QCOMPARE(ui::probe().widgetsCreated - before.widgetsCreated, 0U);
  // The same widgets as before the press, not new ones.
  QCOMPARE(app.page().count, page.count);
  QCOMPARE(app.page().field, page.field);
  QCOMPARE(app.page().button, page.button);
}

void PageTest::countWrapsFromLargestToSmallest() {
  RunningApp app;
  app::MyHomePageStateTestAccess::setCounter(app.state(),
                                             std::numeric_limits<std::int64_t>::max() - 1);
  const Page page = app.page();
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
  QCOMPARE(ui::probe().propertiesSet, before.propertiesSet);
}

void PageTest::hintShowsOnlyWhileEmpty() {
  RunningApp app;
  const Page page = app.page();
  QCOMPARE(page.field->placeholderText(), QStringLiteral("Enter text"));
  QVERIFY(page.field->text().isEmpty());  // the hint is not text in the field
  QVERIFY(!page.field->hasFocus());       // nothing takes the focus at start
  const QImage empty = page.field->grab().toImage();
  page.field->setFocus();
  QTest::keyClick(page.field, Qt::Key_X);
  QTest::keyClick(page.field, Qt::Key_Backspace);
  page.field->clearFocus();
  QCOMPARE(page.field->grab().toImage(), empty);  // the hint is back once emptied
  page.field->setFocus();
  QTest::keyClick(page.field, Qt::Key_X);
  page.field->clearFocus();
  QCOMPARE(page.field->text(), QStringLiteral("x"));
  QVERIFY(page.field->grab().toImage() != empty);  // and gone while there is text
}

void PageTest::fieldOffersClipboardEditing() {
  RunningApp app;
  const Page page = app.page();
  page.field->setFocus();
  QTest::keyClicks(page.field, QStringLiteral("copy me"));
  QTest::keyClick(page.field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(page.field, Qt::Key_X, Qt::ControlModifier);  // cut
  QVERIFY(page.field->text().isEmpty());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy me"));
  QTest::keyClick(page.field, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(page.field, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(page.field->text(), QStringLiteral("copy mecopy me"));
  QVERIFY(page.field->echoMode() == QLineEdit::Normal);  // nothing hidden
}

void PageTest::pasteAtTheFieldsLimitKeepsWholeCharacters() {
  RunningApp app;
  const Page page = app.page();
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

void PageTest::keyboardPressesTheButton() {
  RunningApp app;
  const Page page = app.page();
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

void PageTest::tooltipShowsOnHover() {
  RunningApp app;
  const Page page = app.page();
  QTest::mouseMove(page.window, QPoint(5, 100));
  QTest::mouseMove(page.button, page.button->rect().center());
  QVERIFY(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
  QCOMPARE(QToolTip::text(), QStringLiteral("Increment"));
}

void PageTest::accessibleNamesAndRoles() {
  RunningApp app;
  const Page page = app.page();
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(page.button);
  QCOMPARE(button->role(), QAccessible::Button);
  QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Increment"));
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

void PageTest::pageIsEnglishLeftToRight() {
  RunningApp app;
  const Page page = app.page();
  QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
  QCOMPARE(page.window->locale().name(), QStringLiteral("en_US"));
  QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  QCOMPARE(page.window->layoutDirection(), Qt::LeftToRight);
  // Left to right: the button stays in the bottom-right corner.
  QVERIFY(page.button->mapTo(page.window, QPoint(0, 0)).x() > page.window->width() / 2);
}

QTEST_MAIN(PageTest)
#include "page_test.moc"
