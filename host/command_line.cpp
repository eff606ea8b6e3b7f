#include "host/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace host {

namespace {

struct QtOption {
  const char* name;
  const char* valueName;  // nullptr: a switch
  const char* description;
  bool shown;  // listed in --help (and the manual page); the others are still accepted
};

// The options that QGuiApplication, QApplication and the X11 platform plugin take
// out of argv themselves, with one dash or two. Listed here so that they are not
// taken for mistakes; Qt still reads them, since argv is left as it is. Those
// that change nothing on this page are accepted but not offered: it keeps its
// own style (Fusion), its left-to-right layout and its theme's colours.
constexpr std::initializer_list<QtOption> qtOptions = {
    {"display", "name", "Open the window on the X11 display NAME, e.g. :1.", true},
    {"platform", "name", "Use the window system NAME: xcb (X11), wayland or offscreen.", true},
    {"qwindowgeometry", "geometry", "Place and size the window, e.g. 480x640+0+0.", true},
    {"qwindowtitle", "title", "Show TITLE in the window's title.", true},
    {"qwindowicon", "file", "", false},
    {"geometry", "geometry", "", false},
    {"title", "title", "", false},
    {"icon", "file", "", false},
    {"platformtheme", "name", "", false},
    {"platformpluginpath", "path", "", false},
    {"plugin", "plugin", "", false},
    {"style", "style", "", false},
    {"stylesheet", "file", "", false},
    {"reverse", nullptr, "", false},
    {"session", "session", "", false},
    {"name", "name", "", false},
    {"visual", "visual", "", false},
    {"nograb", nullptr, "", false},
    {"dograb", nullptr, "", false},
    {"widgetcount", nullptr, "", false},
};

[[noreturn]] void finish(std::FILE* stream, const QString& text, int status) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
  std::exit(status);  // NOLINT(concurrency-mt-unsafe): before any thread
}

// An option's name without its dashes and any "=VALUE".
QString bareName(const QString& argument) {
  QString bare = argument.section(QLatin1Char('='), 0, 0);
  while (bare.startsWith(QLatin1Char('-'))) {
    bare.remove(0, 1);
  }
  return bare;
}

// The word as the user typed it, for the error message.
QString typedAs(const QStringList& arguments, const QString& name) {
  for (const QString& argument : arguments.mid(1)) {
    if (argument.startsWith(QLatin1Char('-')) && bareName(argument) == name) {
      return argument.section(QLatin1Char('='), 0, 0);
    }
  }
  return QLatin1String("--") + name;
}

// Qt reads its options' values only as the next word (QApplication's -style and
// -stylesheet also after "="): "-platform=offscreen" would be accepted here and
// then ignored by Qt. The first such word, or an empty string.
QString valueAfterEquals(const QStringList& arguments) {
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QLatin1String("--")) {
      break;
    }
    if (!argument.startsWith(QLatin1Char('-')) || !argument.contains(QLatin1Char('='))) {
      continue;
    }
    const QString name = bareName(argument);
    for (const QtOption& qt : qtOptions) {
      if (qt.valueName != nullptr && name == QLatin1String(qt.name) &&
          name != QLatin1String("style") && name != QLatin1String("stylesheet")) {
        return argument;
      }
    }
  }
  return {};
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int index = 0; index < argc; ++index) {
    arguments.append(QString::fromLocal8Bit(argv[index]));  // NOLINT(*-pointer-arithmetic)
  }

  QCommandLineParser parser;
  // Qt's options are words after a single dash (-display, -platform), so every
  // single-dash word is read as a whole name; -h and -v are names of one letter.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Opens a window with one page: a count raised by the round plus button, and a\n"
      "one-line entry field. The options after --version are Qt's own, as in every\n"
      "Qt program, and may be written with one dash as well (-display :1); Qt's other\n"
      "standard options are accepted too."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the program's version and exit."));
  parser.addOption(help);
  parser.addOption(version);
  for (const QtOption& qt : qtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name), QString::fromLatin1(qt.description));
    if (qt.valueName != nullptr) {
      option.setValueName(QString::fromLatin1(qt.valueName).toUpper());
    }
    if (!qt.shown) {
      option.setFlags(QCommandLineOption::HiddenFromHelp);
    }
    parser.addOption(option);
  }

  const QString program = QStringLiteral("corvale-demo");
  const QString seeHelp = QStringLiteral("; see '%1 --help'\n").arg(program);
  if (!parser.parse(arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    QString what =
        unknown.isEmpty()
            ? parser.errorText().trimmed()
            : QStringLiteral("unknown option '%1'").arg(typedAs(arguments, unknown.first()));
    if (what.endsWith(QLatin1Char('.'))) {
      what.chop(1);
    }
    finish(stderr, program + QStringLiteral(": ") + what + seeHelp, 2);
  }
  if (const QString word = valueAfterEquals(arguments); !word.isEmpty()) {
    finish(stderr,
           program +
               QStringLiteral(": write '%1' as two words, '%2 %3'")
                   .arg(word, word.section(QLatin1Char('='), 0, 0),
                        word.section(QLatin1Char('='), 1)) +
               seeHelp,
           2);
  }
  if (!parser.positionalArguments().isEmpty()) {
    finish(stderr,
           program +
               QStringLiteral(": unexpected argument '%1' (the program opens no files)")
                   .arg(parser.positionalArguments().first()) +
               seeHelp,
           2);
  }
  if (parser.isSet(help)) {
    // Parsed before any application object exists, so Qt cannot name the program.
    finish(stdout, parser.helpText().replace(QStringLiteral("<executable_name>"), program), 0);
  }
  if (parser.isSet(version)) {
    finish(stdout, program + QStringLiteral(" " CORVALE_VERSION "\n"), 0);
  }
  return {.platform = parser.value(QStringLiteral("platform")),
          .display = parser.value(QStringLiteral("display"))};
}

}  // namespace host
