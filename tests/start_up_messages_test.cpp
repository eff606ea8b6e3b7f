// What corvale-demo's start-up does with Qt's messages while the application is
// made: it holds them, and once the application exists each goes out as it came,
// with its type and category; a fatal message once the window system is up is
// about something else than the display, and goes out as it is. Qt's fatal message
// before any window system is up, which says that no window can be opened, is the
// no_display test's, through the program. Once the application exists, only Qt's
// notice that its accessibility bridge has no bus of its own to offer is kept back.

#include <QLoggingCategory>
#include <QTest>
#include <csignal>
#include <vector>

#include "child_process.h"
#include "host/command_line.h"
#include "host/start_up.h"

namespace {

Q_LOGGING_CATEGORY(lcStartUpTest, "corvale.startuptest")
// The category of Qt's accessibility bridge, and of its notice.
Q_LOGGING_CATEGORY(lcBridge, "qt.accessibility.atspi")
const char* const busAddressNotice =
    R"(AtSpiAdaptor::applicationInterface does not implement "GetApplicationBusAddress" )"
    R"("/org/a11y/atspi/accessible/root")";

struct Received {
  QtMsgType type;
  QString category;
  QString text;

  friend bool operator==(const Received&, const Received&) = default;
};

std::vector<Received> received;

void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  received.push_back({type, QString::fromLatin1(context.category), text});
}

// A start-up as the program makes it, with what Qt's options left of its command line.
host::StartUp makeStartUp() {
  static char name[] = "start_up_messages_test";  // NOLINT(*-avoid-c-arrays)
  static char* argv[] = {name, nullptr};          // NOLINT(*-avoid-c-arrays)
  return {1, argv, host::CommandLine{}};
}

}  // namespace

class StartUpMessagesTest : public QObject {
  Q_OBJECT

 private slots:
  void heldMessagesComeOutAsTheyCame();
  void fatalMessageOnceTheWindowSystemIsUpGoesOutAsItIs();
  void onlyTheBusAddressNoticeIsKeptBack();
};

void StartUpMessagesTest::heldMessagesComeOutAsTheyCame() {
  const std::vector<Received> expected = {
      {QtDebugMsg, QStringLiteral("corvale.startuptest"), QStringLiteral("a debug line")},
      {QtInfoMsg, QStringLiteral("corvale.startuptest"), QStringLiteral("a note")},
      {QtWarningMsg, QStringLiteral("default"), QStringLiteral("a warning")},
      {QtCriticalMsg, QStringLiteral("corvale.startuptest"), QStringLiteral("a critical one")},
  };
  received.clear();
  const QtMessageHandler runners = qInstallMessageHandler(record);
  {
    host::StartUp startUp(makeStartUp());
    qCDebug(lcStartUpTest, "a debug line");
    qCInfo(lcStartUpTest, "a note");
    qWarning("a warning");
    qCCritical(lcStartUpTest, "a critical one");
    const std::size_t whileHeld = received.size();
    startUp.applicationMade();
    const std::size_t replayed = received.size();
    qCInfo(lcStartUpTest, "after");
    qInstallMessageHandler(runners);
    QCOMPARE(whileHeld, 0U);
    QCOMPARE(replayed, expected.size());
  }
  std::vector<Received> then = expected;
  then.push_back({QtInfoMsg, QStringLiteral("corvale.startuptest"), QStringLiteral("after")});
  QCOMPARE(received.size(), then.size());
  for (std::size_t i = 0; i < then.size(); ++i) {
    QVERIFY2(received[i] == then[i],
             qPrintable(QStringLiteral("message %1: type %2, category %3, '%4'")
                            .arg(i)
                            .arg(received[i].type)
                            .arg(received[i].category, received[i].text)));
  }
}

void StartUpMessagesTest::fatalMessageOnceTheWindowSystemIsUpGoesOutAsItIs() {
  const ChildEnd end = runInChild([] {
    qInstallMessageHandler(nullptr);  // Qt's own, as the program has it
    const host::StartUp startUp(makeStartUp());
    qWarning("held first");
    qFatal("something that is not the display");
  });
  QVERIFY2(end.killedBy(SIGABRT), qPrintable(end.describe()));
  QVERIFY2(!end.said.contains(QLatin1String("cannot open a window")), qPrintable(end.describe()));
  const qsizetype held = end.said.indexOf(QLatin1String("held first"));
  QVERIFY2(held >= 0 && end.said.indexOf(QLatin1String("something that is not the display")) > held,
           qPrintable(end.describe()));
}

void StartUpMessagesTest::onlyTheBusAddressNoticeIsKeptBack() {
  const QString notice = QString::fromLatin1(busAddressNotice);
  const QString otherMethod =
      QString(notice).replace(QLatin1String("GetApplicationBusAddress"), QLatin1String("GetId"));
  received.clear();
  const QtMessageHandler runners = qInstallMessageHandler(record);
  {
    host::StartUp startUp(makeStartUp());
    startUp.applicationMade();
    qCWarning(lcBridge).noquote() << notice;
    qCWarning(lcBridge).noquote() << otherMethod;  // a method that Qt's bridge should have
    qCWarning(lcStartUpTest).noquote() << notice;  // the words, from elsewhere
    qCWarning(lcBridge).noquote() << notice + QLatin1String(" and more");
    qCWarning(lcBridge).noquote() << notice;  // as often as clients ask
    qInstallMessageHandler(runners);
  }
  const std::vector<Received> expected = {
      {QtWarningMsg, QStringLiteral("qt.accessibility.atspi"), otherMethod},
      {QtWarningMsg, QStringLiteral("corvale.startuptest"), notice},
      {QtWarningMsg, QStringLiteral("qt.accessibility.atspi"), notice + QLatin1String(" and more")},
  };
  QCOMPARE(received.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    QVERIFY2(received[i] == expected[i],
             qPrintable(QStringLiteral("message %1: %2 '%3'")
                            .arg(i)
                            .arg(received[i].category, received[i].text)));
  }
}

QTEST_MAIN(StartUpMessagesTest)
#include "start_up_messages_test.moc"
