// The application shell runs the whole application in the supported locale that
// best matches the system's: the same language and country, else the same
// language (the first such), else the first supported locale. Qt reads the
// system's locale from the environment once per process, so each row runs this
// program again in the row's locale, where it starts the row's shell through the
// host and says which locale the application and its window run in, and in which
// direction.

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <cstdio>

#include "shown_window.h"
#include "ui/controls.h"
#include "ui/qt/host.h"
#include "ui/start.h"

namespace {

// Set in the child: the supported locales, as names separated by spaces.
constexpr const char* supportedVariable = "CORVALE_SUPPORTED_LOCALES";

// In the child: "<application's locale> <direction> <window's locale> <direction>".
int reportResolvedLocale(int argc, char** argv) {
  std::vector<ui::Locale> supported;
  for (const QString& name :
       qEnvironmentVariable(supportedVariable).split(u' ', Qt::SkipEmptyParts)) {
    supported.push_back({.language = name.section(u'_', 0, 0).toStdString(),
                         .country = name.section(u'_', 1, 1).toStdString()});
  }
  ui::qt::Host host(argc, argv);
  ui::start(ui::ApplicationShell{.title = "Locales",
                                 .theme = ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue()),
                                 .supportedLocales = supported,
                                 .home = ui::TextLabel{.text = "x"}});
  const auto direction = [](Qt::LayoutDirection d) { return d == Qt::RightToLeft ? "rtl" : "ltr"; };
  const QWidget* window = shownWindow();
  std::printf("%s %s %s %s\n", qPrintable(QLocale().name()),
              direction(QGuiApplication::layoutDirection()), qPrintable(window->locale().name()),
              direction(window->layoutDirection()));
  return 0;
}

}  // namespace

class LocaleTest : public QObject {
  Q_OBJECT

 private slots:
  void shellRunsInTheBestSupportedLocale_data();
  void shellRunsInTheBestSupportedLocale();
};

void LocaleTest::shellRunsInTheBestSupportedLocale_data() {
  QTest::addColumn<QString>("system");
  QTest::addColumn<QString>("supported");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<QString>("direction");
  QTest::newRow("the system's own") << "de_DE"
                                    << "en_US de_DE"
                                    << "de_DE"
                                    << "ltr";
  QTest::newRow("its country before an earlier one of its language") << "de_DE"
                                                                     << "de_AT de_DE"
                                                                     << "de_DE"
                                                                     << "ltr";
  QTest::newRow("its language in another country, the first of them") << "de_CH"
                                                                      << "en_US de_DE de_AT"
                                                                      << "de_DE"
                                                                      << "ltr";
  QTest::newRow("nothing of its language: the first supported") << "fr_FR"
                                                                << "en_US de_DE"
                                                                << "en_US"
                                                                << "ltr";
  QTest::newRow("right to left") << "ar_EG"
                                 << "en_US ar_EG"
                                 << "ar_EG"
                                 << "rtl";
  QTest::newRow("the page's one locale under a right-to-left system") << "ar_EG"
                                                                      << "en_US"
                                                                      << "en_US"
                                                                      << "ltr";
  QTest::newRow("no language at all (C)") << "C"
                                          << "de_DE en_US"
                                          << "de_DE"
                                          << "ltr";
}

void LocaleTest::shellRunsInTheBestSupportedLocale() {
  QFETCH(QString, system);
  QFETCH(QString, supported);
  QFETCH(QString, locale);
  QFETCH(QString, direction);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  const QString name = system == QLatin1String("C") ? system : system + QStringLiteral(".UTF-8");
  for (const char* variable : {"LANGUAGE", "LC_MESSAGES", "LC_NUMERIC"}) {
    environment.remove(QString::fromLatin1(variable));
  }
  environment.insert(QStringLiteral("LANG"), name);
  environment.insert(QStringLiteral("LC_ALL"), name);
  environment.insert(QString::fromLatin1(supportedVariable), supported);
  QProcess child;
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(child.waitForFinished(60000));
  const QString said = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
  QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
           qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
  const QString both = QStringList{locale, direction}.join(u' ');
  QCOMPARE(said, both + u' ' + both);  // the application's, and its window's
}

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (qEnvironmentVariableIsSet(supportedVariable)) {
    return reportResolvedLocale(argc, argv);
  }
  LocaleTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "locale_test.moc"
