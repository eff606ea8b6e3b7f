// Long random sessions on the running application, driven as a person drives it:
// presses, bursts of presses within one frame, typing in many scripts, pastes of
// up to a megabyte, select all, cut, undo, focus moving with the keyboard, and
// the window resized from its minimum to 8K. After every step the count is the
// number of presses (modulo 2^64, as the application wraps it), the field is
// exactly as a plain QLineEdit fed the same events (its text, caret, selection,
// what it leaves on the clipboard and what it can undo and redo), but for what
// does not fit, which the plain one is given as the field takes it: cut between
// two characters, or refused where not one fits whole. And Qt printed no warning.
//
// Every session is reproducible from its seed, which the log and every failure
// print: CORVALE_SEED=<seed> [CORVALE_STEPS=<n>] session_test runs that one session.
// Without CORVALE_SEED two fixed seeds run (the same sessions every time, one
// with the count starting near each place where it wraps) and one fresh seed, so
// that each run of the suite also explores a session never tried before.

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "page.h"
#include "seeds.h"

namespace {

// What the page's field must be: a plain line edit, fed the same key, input
// method and focus events, whose text, caret, selection and undo history it
// matches after every step. It holds the keyboard focus only in name: the page
// has the real one, so its focus changes reach this one as events.
class PlainField {
 public:
  PlainField() { _edit.setValidator(&_refusal); }

  QLineEdit* widget() { return &_edit; }
  [[nodiscard]] const QLineEdit& edit() const { return _edit; }

  void focus(QEvent::Type type, Qt::FocusReason reason) {
    QFocusEvent event(type, reason);
    QCoreApplication::sendEvent(&_edit, &event);
  }

  // Where `offered`, put in at the caret in place of the selection, would be cut at
  // the limit inside a character, the page's field takes the characters that fit
  // whole, or refuses it where not one does. Says how many units of it the field
  // takes, and whether that is less than a plain line edit would.
  struct Cut {
    qsizetype units;
    bool inside;
  };
  [[nodiscard]] Cut cut(const QString& offered) const {
    const qsizetype room = _edit.maxLength() - (_edit.text().size() - _edit.selectionLength());
    if (offered.size() <= room) {
      return {offered.size(), false};
    }
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, offered);
    characters.setPosition(room);
    if (characters.isAtBoundary()) {
      return {room, false};
    }
    return {characters.toPreviousBoundary(), true};
  }

  // The change that the next event makes is turned down, as the page's field turns
  // down a character that does not fit whole: as a validator turns down input.
  void refuse(bool refuse) { _refusal.refuse = refuse; }

 private:
  struct Refusal final : QValidator {
    bool refuse = false;
    State validate(QString& /*text*/, int& /*position*/) const override {
      return refuse ? Invalid : Acceptable;
    }
  };

  Refusal _refusal;
  QLineEdit _edit;
};

enum class Focus : std::uint8_t { field, button };

// Where a keyboard's keys go: the widget with the keyboard focus.
QWidget* keyboard() {
  return QApplication::focusWidget();
}

// Characters a person types, one key press each. Emoji are outside the BMP, so
// each is one key whose text is a surrogate pair.
const std::vector<QString>& keyTexts() {
  static const std::vector<QString> texts = [] {
    std::vector<QString> all;
    for (char32_t c = U' '; c <= U'~'; ++c) {
      all.push_back(QString::fromUcs4(&c, 1));
    }
    // Accented and other Latin, Greek, Cyrillic; right to left (Hebrew, Arabic);
    // combining marks, after whatever came before; beyond the BMP (surrogate pairs);
    // Chinese.
    for (const char32_t* group : {
             U"éñüøßÅçŁőΩж",
             U"אשתالمي",
             U"\u0301\u0308\u0323",
             U"😀👍🎉🦀𝄞",
             U"中文",
         }) {
      for (const char32_t* c = group; *c != 0; ++c) {
        all.push_back(QString::fromUcs4(c, 1));
      }
    }
    return all;
  }();
  return texts;
}

// What an input method commits in one go: several code points at once.
const std::vector<QString>& committedTexts() {
  static const std::vector<QString> texts = {
      QStringLiteral("e\u0301"),                               // e + combining acute
      QStringLiteral("\U0001F469\u200D\U0001F4BB"),            // a ZWJ sequence
      QStringLiteral("\U0001F1E9\U0001F1EA"),                  // a flag: two regional indicators
      QStringLiteral("\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD"),  // Hebrew with vowel points
      QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),        // Arabic
      QStringLiteral("日本語"),
  };
  return texts;
}

// Text on the clipboard, as another application would leave it there.
const std::vector<QString>& clipboardTexts() {
  static const std::vector<QString> texts = {
      QStringLiteral("two\nlines"),
      QStringLiteral("tab\tseparated\tvalues\r\n"),
      QString::fromUtf16(u"nul\0inside", 10),
      QStringLiteral("\x1b[31mescape\x1b[0m \x7f bell\a"),
      QStringLiteral("line\u2028separator\u2029paragraph"),
      QStringLiteral("\u202Ebidi override\u202C and \u200Fmarks\u200E"),
      QStringLiteral("plain words"),
  };
  return texts;
}

// A megabyte of mixed text, different for every seed.
QString megabyte(std::mt19937_64& random) {
  const auto& keys = keyTexts();
  QString text;
  text.reserve(1 << 20);
  std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
  while (text.size() < (1 << 20)) {
    text += keys[pick(random)];
    if (random() % 64 == 0) {
      text += QLatin1Char('\n');
    }
  }
  text.truncate(1 << 20);
  return text;
}

QString shown(const QString& text) {
  constexpr qsizetype most = 60;
  QString visible = text.size() > most ? text.left(most) + QStringLiteral("…") : text;
  for (QChar& c : visible) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
      c = QChar(0x00B7);  // a middle dot for what would garble the log
    }
  }
  return QStringLiteral("\"%1\" (%2 units)").arg(visible).arg(text.size());
}

// The first warning that Qt printed, so that a failure names the step that
// caused it; the test runner's own handler still sees every message and fails
// the test on it (tests/warnings.h).
QtMessageHandler runnersHandler = nullptr;
QString firstWarning;

void noteWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  static const QRegularExpression offscreenNote(
      QStringLiteral("^This plugin does not support (propagateSizeHints|raise)\\(\\)$"));
  if ((type == QtWarningMsg || type == QtCriticalMsg) && firstWarning.isEmpty() &&
      !offscreenNote.match(message).hasMatch()) {
    firstWarning = message;
  }
  runnersHandler(type, context, message);
}

class Session {
 public:
  Session(std::uint64_t seed, std::uint64_t initialCount)
      : _random(seed), _seed(seed), _field(_app.page().field), _count(initialCount) {
    if (initialCount != 0) {
      app::MyHomePageStateTestAccess::setCounter(_app.state(),
                                                 static_cast<std::int64_t>(initialCount));
    }
    _bigText = megabyte(_random);
    QGuiApplication::clipboard()->clear();
  }

  // Runs `steps` steps; says what went wrong, or nothing.
  QString run(int steps) {
    firstWarning.clear();
    runnersHandler = qInstallMessageHandler(noteWarning);
    const auto restore = qScopeGuard([] { qInstallMessageHandler(runnersHandler); });
    QString error = start();
    for (int step = 1; step <= steps && error.isEmpty(); ++step) {
      QString what = takeStep();
      if (std::exchange(_limitInside, false)) {
        what += QStringLiteral(" (reaching the limit inside a character)");
      }
      remember(step, what);
      error = check();
      if (!error.isEmpty()) {
        return report(step, error);
      }
    }
    return error.isEmpty() ? QString() : report(0, error);
  }

 private:
  QString start() {
    if (const Page page = _app.page(); !page) {
      return page.error;
    }
    // The count is not shown as seeded until the first press redraws it.
    if (_count != 0) {
      press();
    }
    Page::nextFrame();
    // The keyboard focus starts on the page's title; Tab takes it to the field.
    QTest::keyClick(_app.window(), Qt::Key_Tab);
    _focus = Focus::field;
    _plain.focus(QEvent::FocusIn, Qt::TabFocusReason);
    Page::nextFrame();
    return check();
  }

  QString takeStep() {
    const auto roll = _random() % 1000;
    if (roll < 150) {
      press();
      Page::nextFrame();
      return QStringLiteral("press");
    }
    if (roll < 220) {
      const int presses = 2 + static_cast<int>(_random() % 15);
      for (int i = 0; i < presses; ++i) {
        press();  // all of them before the next frame
      }
      Page::nextFrame();
      return QStringLiteral("burst of %1 presses").arg(presses);
    }
    if (roll < 560) {
      return typeKeys();
    }
    if (roll < 610) {
      return commit();
    }
    if (roll < 650) {
      return paste(clipboardTexts()[_random() % clipboardTexts().size()]);
    }
    if (roll < 655) {
      return paste(_bigText);
    }
    if (roll < 680) {
      return pasteAgain();
    }
    if (roll < 730) {
      return shortcut(Qt::Key_A, QStringLiteral("select all"));
    }
    if (roll < 780) {
      return shortcut(Qt::Key_X, QStringLiteral("cut"));
    }
    if (roll < 850) {
      return shortcut(Qt::Key_Z, QStringLiteral("undo"));
    }
    if (roll < 930) {
      return moveFocus();
    }
    if (roll < 960) {
      return pressWithKeyboard();
    }
    return resize();
  }

  void press() {
    QTest::mouseClick(_app.page().button, Qt::LeftButton);
    ++_count;  // wraps modulo 2^64, as the page's count does
  }

  // Sends a key press and release to whatever has the keyboard focus and, while
  // that is the page's field, the same to the plain one; a key whose character
  // does not fit whole is refused in both.
  void key(Qt::Key code, const QString& text, Qt::KeyboardModifiers modifiers) {
    QTest::sendKeyEvent(QTest::Click, keyboard(), code, text, modifiers);
    if (_focus == Focus::field) {
      const bool inside = _plain.cut(text).inside;
      _limitInside = inside || _limitInside;
      _plain.refuse(inside);
      QTest::sendKeyEvent(QTest::Click, _plain.widget(), code, text, modifiers);
      _plain.refuse(false);
    }
  }
  void key(char ascii, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(keyboard(), ascii, modifiers);
    if (_focus == Focus::field) {
      QTest::keyClick(_plain.widget(), ascii, modifiers);
    }
  }

  // A run of key presses, each with one character, to whatever has the focus.
  QString typeKeys() {
    const auto& keys = keyTexts();
    const int length = 1 + static_cast<int>(_random() % 16);
    QString typed;
    for (int i = 0; i < length; ++i) {
      const QString& text = keys[_random() % keys.size()];
      typed += text;
      if (text.size() == 1 && text.at(0).unicode() < 0x80) {
        // Printable ASCII comes with its key code, as from a keyboard; a space on
        // the focused button presses it.
        key(text.at(0).toLatin1());
        if (_focus == Focus::button && text == QLatin1String(" ")) {
          ++_count;
        }
      } else {
        key(Qt::Key_unknown, text, Qt::NoModifier);
      }
    }
    Page::nextFrame();
    return QStringLiteral("type %1").arg(shown(typed));
  }

  QString commit() {
    const QString& text = committedTexts()[_random() % committedTexts().size()];
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(keyboard(), &event);
    if (_focus == Focus::field) {
      const PlainField::Cut cut = _plain.cut(text);
      _limitInside = cut.inside || _limitInside;
      QInputMethodEvent same;
      same.setCommitString(text.left(cut.units));
      QCoreApplication::sendEvent(_plain.widget(), &same);
    }
    Page::nextFrame();
    return QStringLiteral("input method commits %1").arg(shown(text));
  }

  QString paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    return pasteAgain();
  }

  // A paste that would be cut inside a character: the plain field pastes the
  // characters that fit whole (put on the clipboard for the moment), or is refused
  // the paste where not one does.
  QString pasteAgain() {
    const QString text = QGuiApplication::clipboard()->text();
    QString what = QStringLiteral("paste %1").arg(shown(text));
    const PlainField::Cut cut = _focus == Focus::field ? _plain.cut(text) : PlainField::Cut{};
    if (!cut.inside) {
      return shortcut(Qt::Key_V, what);
    }
    _limitInside = true;
    QTest::keyClick(keyboard(), Qt::Key_V, Qt::ControlModifier);
    if (cut.units > 0) {
      QGuiApplication::clipboard()->setText(text.left(cut.units));
      QTest::keyClick(_plain.widget(), Qt::Key_V, Qt::ControlModifier);
      QGuiApplication::clipboard()->setText(text);
    } else {
      _plain.refuse(true);
      QTest::keyClick(_plain.widget(), Qt::Key_V, Qt::ControlModifier);
      _plain.refuse(false);
    }
    Page::nextFrame();
    return what;
  }

  // A Ctrl shortcut to whatever has the focus; only the field acts on it. What
  // the page's field leaves on the clipboard, the plain one must leave there too.
  QString shortcut(Qt::Key code, const QString& what) {
    QTest::keyClick(keyboard(), code, Qt::ControlModifier);
    if (_focus == Focus::field) {
      const QString clipboard = QGuiApplication::clipboard()->text();
      QTest::keyClick(_plain.widget(), code, Qt::ControlModifier);
      if (QGuiApplication::clipboard()->text() != clipboard) {
        _mismatch = QStringLiteral("the field left %1 on the clipboard, a plain line edit %2")
                        .arg(shown(clipboard), shown(QGuiApplication::clipboard()->text()));
      }
    }
    Page::nextFrame();
    return what + (_focus == Focus::field ? QString() : QStringLiteral(" (on the button)"));
  }

  // With only the field and the button to go to, Tab and Shift+Tab both move
  // the focus to the other one.
  QString moveFocus() {
    const bool back = _random() % 2 == 0;
    QTest::keyClick(keyboard(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                    back ? Qt::ShiftModifier : Qt::NoModifier);
    const Qt::FocusReason reason = back ? Qt::BacktabFocusReason : Qt::TabFocusReason;
    if (_focus == Focus::field) {
      _plain.focus(QEvent::FocusOut, reason);
      _focus = Focus::button;
    } else {
      _focus = Focus::field;
      _plain.focus(QEvent::FocusIn, reason);
    }
    Page::nextFrame();
    return back ? QStringLiteral("shift+tab") : QStringLiteral("tab");
  }

  // Space, Return or Enter: on the button a press, in the field nothing.
  QString pressWithKeyboard() {
    static constexpr std::array keys = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter};
    const Qt::Key code = keys[_random() % 3];
    if (code == Qt::Key_Space) {
      key(' ');
    } else {
      key(code, QString(), code == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    }
    if (_focus == Focus::button) {
      ++_count;
    }
    Page::nextFrame();
    return QStringLiteral("key %1").arg(QKeySequence(code).toString());
  }

  QString resize() {
    QWidget* window = _app.window();
    const QSize least = window->minimumSizeHint();
    const QSize most(7680, 4320);
    QSize size;
    // Mostly window sizes people use; now and then the extremes, or anything up
    // to 8K (rarely: a frame at 8K paints 33 million pixels).
    switch (_random() % 16) {
      case 0:
        size = QSize(1, 1);  // asks for less than the least: gets the least
        break;
      case 1:
        size = least;
        break;
      case 2:
        size = most;
        break;
      default: {
        auto between = [this](int low, int high) {
          return low + static_cast<int>(_random() % static_cast<std::uint64_t>(high - low + 1));
        };
        const int reach = _random() % 8 == 0 ? 1 : 4;
        size = QSize(between(least.width(), most.width() / reach),
                     between(least.height(), most.height() / reach));
      }
    }
    window->resize(size);
    Page::nextFrame();
    return QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height());
  }

  [[nodiscard]] QString check() const {
    // Found afresh, as a person looks again: a control that was replaced must
    // not pass for the old one.
    if (!firstWarning.isEmpty()) {
      return QStringLiteral("Qt warned: ") + firstWarning;
    }
    if (!_mismatch.isEmpty()) {
      return _mismatch;
    }
    const Page page = _app.page();
    if (!page) {
      return page.error;
    }
    const QString expected = QString::number(static_cast<qint64>(_count));
    if (page.count->text() != expected) {
      return QStringLiteral("the count reads %1, expected %2").arg(page.count->text(), expected);
    }
    if (_field.isNull() || _field != page.field) {
      return QStringLiteral("the entry field was replaced by a new one");
    }
    if (QString difference = fieldDifference(); !difference.isEmpty()) {
      return difference;
    }
    QWidget* focused = QApplication::focusWidget();
    QWidget* expectedFocus =
        _focus == Focus::field ? static_cast<QWidget*>(_field) : static_cast<QWidget*>(page.button);
    if (focused != expectedFocus) {
      return QStringLiteral("the focus is on %1, expected the %2")
          .arg(focused != nullptr ? QString::fromLatin1(focused->metaObject()->className())
                                  : QStringLiteral("nothing"),
               _focus == Focus::field ? QStringLiteral("field") : QStringLiteral("button"));
    }
    return {};
  }

  // Where the page's field and the plain one differ, if they do.
  [[nodiscard]] QString fieldDifference() const {
    const QLineEdit& field = *_field;
    const QLineEdit& plain = _plain.edit();
    if (field.text() != plain.text()) {
      return QStringLiteral("the field holds %1, a plain line edit %2")
          .arg(shown(field.text()), shown(plain.text()));
    }
    if (field.displayText() != plain.displayText()) {
      return QStringLiteral("the field shows %1, a plain line edit %2")
          .arg(shown(field.displayText()), shown(plain.displayText()));
    }
    const auto where = [](const QLineEdit& edit) {
      return QStringLiteral("caret %1, selection from %2 of %3 units, undo %4, redo %5")
          .arg(edit.cursorPosition())
          .arg(edit.selectionStart())
          .arg(edit.selectedText().size())
          .arg(edit.isUndoAvailable() ? "available" : "not available",
               edit.isRedoAvailable() ? "available" : "not available");
    };
    if (where(field) != where(plain)) {
      return QStringLiteral("the field has %1; a plain line edit %2")
          .arg(where(field), where(plain));
    }
    return {};
  }

  void remember(int step, const QString& what) { _recent.remember(step, what); }
  [[nodiscard]] QString report(int step, const QString& error) const {
    return _recent.report(step, error);
  }

  std::mt19937_64 _random;
  std::uint64_t _seed;
  RunningApp _app{true};
  QPointer<QLineEdit> _field;
  std::uint64_t _count;
  PlainField _plain;
  Focus _focus = Focus::field;
  QString _mismatch;
  bool _limitInside = false;  // within the step in progress
  QString _bigText;
  RecentSteps _recent{_seed, 12};
};

// Where a session's count starts: at zero, or just short of a place where the
// count wraps (the largest value, and -1 on its way to 0).
std::uint64_t initialCount(std::uint64_t seed) {
  std::mt19937_64 random(seed ^ 0x9e3779b97f4a7c15U);
  const auto below = [&](std::uint64_t edge) { return edge - (random() % 50); };
  switch (random() % 4) {
    case 0:
      return 0;
    case 1:
      return below(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    case 2:
      return below(std::numeric_limits<std::uint64_t>::max());  // -1 and just below
    default:
      return below(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) - 1000;
  }
}

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { failOnQtWarnings(); }
  void randomSession_data();
  void randomSession();
};

void SessionTest::randomSession_data() {
  // Seeds whose count starts just short of the largest value and of -1.
  addSeedRows({5ULL, 8ULL});
}

void SessionTest::randomSession() {
  QFETCH(quint64, seed);
  const quint64 start = initialCount(seed);
  qInfo("session with seed %llu, count from %lld (reproduce with CORVALE_SEED=%llu)", seed,
        static_cast<long long>(static_cast<std::int64_t>(start)), seed);
  Session session(seed, start);
  const QString error = session.run(stepsOr(2000));
  QVERIFY2(error.isEmpty(), qPrintable(error));
}

QTEST_MAIN(SessionTest)
#include "session_test.moc"
