// Starting and closing the whole application, as the host program does, over and
// over in one process. Nothing may stay behind: here every widget is counted, and
// the sanitizer build's leak checker sees every other allocation when the process
// ends. A window closed while a rebuild is still pending goes just as cleanly.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <csignal>

#include "child_process.h"
#include "page.h"
#include "shown_window.h"

namespace {

// Runs what the event loop still owes: the deletions queued with deleteLater
// first, then everything else.
void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Every widget that still exists, by class, for a message.
QString widgetsLeft() {
  QStringList names;
  for (const QWidget* widget : QApplication::allWidgets()) {
    names << QString::fromLatin1(widget->metaObject()->className());
  }
  return names.join(QStringLiteral(", "));
}

// Runs the host's event loop as the process does; a loop that the window's
// closing does not end is stopped after a while and reported as exit code 2.
int runUntilClosed(ui::qt::Host& host) {
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(2); });
  stuck.start(10000);
  return host.run();
}

}  // namespace

class LifecycleTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { failOnQtWarnings(); }
  void startAndCloseAHundredTimes();
  void closingWithARebuildPending_data();
  void closingWithARebuildPending();
};

void LifecycleTest::startAndCloseAHundredTimes() {
  QVERIFY2(QApplication::allWidgets().isEmpty(), qPrintable(widgetsLeft()));
  for (int round = 1; round <= 100; ++round) {
    int argc = 0;
    ui::qt::Host host(argc, nullptr);
    app::main();
    QPointer<QWidget> window = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Used a little each time, so that every round presses, rebuilds and edits.
    const Page page = Page::find(window);
    QVERIFY2(page, qPrintable(page.error));
    QTest::mouseClick(page.button, Qt::LeftButton);
    page.field->setFocus();
    typeText(page.field, QStringLiteral("round"));
    Page::nextFrame();
    QCOMPARE(page.count->text(), QStringLiteral("1"));  // every start counts from zero
    // The user closes the window: the event loop ends and the host reports success.
    QTimer::singleShot(0, window, [window] { window->close(); });
    QCOMPARE(runUntilClosed(host), 0);
    QVERIFY2(window.isNull(), "the window outlived the event loop");
    // The host still takes a start after its loop has ended.
    app::main();
    QVERIFY(shownWindow() != nullptr);
  }
  settle();
  QVERIFY2(QApplication::allWidgets().isEmpty(), qPrintable(widgetsLeft()));
  // Every host has gone, and none is left for a start to reach: it stops the
  // program with a message, rather than calling a host that is gone.
  const ChildEnd end = runInChild([] { app::main(); });
  QVERIFY2(end.killedBy(SIGABRT) && end.said.contains(QLatin1String("no host")),
           qPrintable(end.describe()));
}

void LifecycleTest::closingWithARebuildPending_data() {
  QTest::addColumn<int>("presses");
  QTest::addColumn<bool>("runLoop");
  // The flush that would rebuild the page is posted but not yet delivered when
  // the window and the host go.
  QTest::newRow("one press, host gone at once") << 1 << false;
  QTest::newRow("burst of presses, host gone at once") << 50 << false;
  QTest::newRow("press and close in one event, loop ends") << 1 << true;
  QTest::newRow("burst and close in one event, loop ends") << 50 << true;
}

void LifecycleTest::closingWithARebuildPending() {
  QFETCH(int, presses);
  QFETCH(bool, runLoop);
  QPointer<QWidget> window;
  {
    int argc = 0;
    ui::qt::Host host(argc, nullptr);
    app::main();
    window = shownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const Page page = Page::find(window);
    QVERIFY2(page, qPrintable(page.error));
    auto pressThenClose = [&] {
      for (int i = 0; i < presses; ++i) {
        QTest::mouseClick(page.button, Qt::LeftButton);
      }
      // Counted, and not yet shown: the rebuild is still to come.
      QCOMPARE(page.count->text(), QStringLiteral("0"));
      window->close();
    };
    if (runLoop) {
      QTimer::singleShot(0, window, pressThenClose);
      QCOMPARE(runUntilClosed(host), 0);
      QVERIFY(window.isNull());
    } else {
      pressThenClose();
    }
  }
  // The host settled the deletions that it queued as it went: the window is gone
  // before the event loop runs again.
  QVERIFY2(window.isNull(), "the window outlived its host");
  settle();  // whatever the gone tree had posted must find nothing to act on
  QVERIFY2(QApplication::allWidgets().isEmpty(), qPrintable(widgetsLeft()));
}

QTEST_MAIN(LifecycleTest)
#include "lifecycle_test.moc"
