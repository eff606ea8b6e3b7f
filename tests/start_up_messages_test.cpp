// What corvale-demo's start-up does with Qt's messages while the application is
// made: it holds them, and once the application exists each goes out as it came,
// with its type and category; a fatal message once the window system is up is
// about something else than the display, and goes out as it is. Qt's fatal message
// before any window system is up, which says that no window can be opened, is the
// no_display test's, through the program. Once the application exists, only a few
// of Qt's notices that say nothing is wrong are kept back, each by its category and
// words.

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTest>
#include <csignal>
#include <vector>

#include "child_process.h"
#include "host/command_line.h"
#include "host/start_up.h"

namespace {

Q_LOGGING_CATEGORY(lcStartUpTest, "corvale.startuptest")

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
  void onlyNoticesThatSayNothingIsWrongAreKeptBack_data();
  void onlyNoticesThatSayNothingIsWrongAreKeptBack();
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

void StartUpMessagesTest::onlyNoticesThatSayNothingIsWrongAreKeptBack_data() {
  QTest::addColumn<QByteArray>("category");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("keptBack");
  const QByteArray bridge = "qt.accessibility.atspi";
  const QByteArray services = "qt.qpa.services";
  const QByteArray elsewhere = "corvale.startuptest";
  const QString busAddress = QStringLiteral(
      R"(AtSpiAdaptor::applicationInterface does not implement "GetApplicationBusAddress" )"
      R"("/org/a11y/atspi/accessible/root")");
  const QString refused = QStringLiteral(
      R"(Failed to register with host portal QDBusError("org.freedesktop.portal.Error.Failed", )"
      R"("Could not register app ID: )");
  const QString associated =
      refused + QStringLiteral(R"(Connection already associated with an application ID"))");
  QTest::newRow("no bus of the bridge's own") << bridge << busAddress << true;
  QTest::newRow("another method the bridge lacks")
      << bridge
      << QString(busAddress)
             .replace(QLatin1String("GetApplicationBusAddress"), QLatin1String("GetId"))
      << false;
  QTest::newRow("the bridge's words and more")
      << bridge << busAddress + QStringLiteral(" and more") << false;
  QTest::newRow("the bridge's words from elsewhere") << elsewhere << busAddress << false;
  QTest::newRow("a second registration with the portal") << services << associated << true;
  QTest::newRow("this program not installed")
      << services << refused + QStringLiteral(R"(App info not found for 'org.corvale.Demo'"))")
      << true;
  QTest::newRow("another program not installed")
      << services << refused + QStringLiteral(R"(App info not found for 'org.other.App'"))")
      << false;
  QTest::newRow("another refusal by the portal")
      << services << refused + QStringLiteral(R"(Permission denied"))") << false;
  QTest::newRow("the portal's words from elsewhere") << elsewhere << associated << false;
}

void StartUpMessagesTest::onlyNoticesThatSayNothingIsWrongAreKeptBack() {
  QFETCH(QByteArray, category);
  QFETCH(QString, text);
  QFETCH(bool, keptBack);
  const QString desktopFileName = QGuiApplication::desktopFileName();
  QGuiApplication::setDesktopFileName(QStringLiteral("org.corvale.Demo"));
  const auto restore = qScopeGuard([&] { QGuiApplication::setDesktopFileName(desktopFileName); });
  const QLoggingCategory from(category.constData());
  received.clear();
  const QtMessageHandler runners = qInstallMessageHandler(record);
  {
    host::StartUp startUp(makeStartUp());
    startUp.applicationMade();
    qCWarning(from).noquote() << text;
    qCWarning(from).noquote() << text;  // as often as it comes
    qInstallMessageHandler(runners);
  }
  const Received sent{QtWarningMsg, QString::fromLatin1(category), text};
  QCOMPARE(received.size(), keptBack ? 0U : 2U);
  for (const Received& message : received) {
    QVERIFY2(message == sent, qPrintable(message.category + QLatin1String(": ") + message.text));
  }
}

QTEST_MAIN(StartUpMessagesTest)
#include "start_up_messages_test.moc"
