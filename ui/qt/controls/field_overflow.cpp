#include "ui/qt/controls/field_overflow.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QValidator>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "ui/qt/accessibility/live_text.h"

namespace ui::qt {

namespace {

// What of a text fits in `room` UTF-16 units, counted in characters as a person
// counts them: grapheme clusters, as Qt finds them. A flag is two code points, a
// family emoji up to seven, a letter typed with a combining accent two; each is one
// character here, and no cut falls inside one.
struct Fit {
  qsizetype units = 0;       // the start of the text that ends between two characters
  qsizetype characters = 0;  // the characters in that start
  qsizetype of = 0;          // the characters in the whole text
};

Fit fit(const QString& text, qsizetype room) {
  Fit fit;
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype end = boundaries.toNextBoundary(); end != -1; end = boundaries.toNextBoundary()) {
    ++fit.of;
    if (end <= room) {
      fit.units = end;
      fit.characters = fit.of;
    }
  }
  return fit;
}

QString message(const Fit& fit) {
  const QLocale locale;
  if (fit.characters == 0) {
    return fit.of == 1 ? QStringLiteral("The field is full: the character was not added.")
                       : QStringLiteral("The field is full: none of the %1 characters were added.")
                             .arg(locale.toString(fit.of));
  }
  const qsizetype out = fit.of - fit.characters;
  return (out == 1
              ? QStringLiteral("Only %1 of the %2 characters fit in the field; %3 was left out.")
              : QStringLiteral("Only %1 of the %2 characters fit in the field; %3 were left out."))
      .arg(locale.toString(fit.characters), locale.toString(fit.of), locale.toString(out));
}

// Watches what each event would put in the field. Qt's line edit puts in what fits
// of it up to maxLength() UTF-16 units, wherever that falls, and signals
// inputRejected; this makes the cut fall between two characters instead, and says,
// once the event is done, how much went in. An input method's text and a drop are
// handed on to Qt already cut; a paste Qt reads from the clipboard itself, so its cut
// is mended as Qt makes it; a key that does not fit whole is refused.
class OverflowWatch final : public QValidator {
 public:
  explicit OverflowWatch(QLineEdit& field) : QValidator(&field), _field(field) {
    field.setValidator(this);
    field.installEventFilter(this);
    connect(&field, &QLineEdit::inputRejected, this, &OverflowWatch::rejected);
    connect(&field, &QLineEdit::textChanged, this, &OverflowWatch::noteWhatStays);
    connect(&field, &QLineEdit::selectionChanged, this, &OverflowWatch::noteWhatStays);
    noteWhatStays();
  }

  // What the field was offered is the latest input event's: one that offers nothing
  // (a key's release, a click, the context menu opening) leaves nothing, so that what
  // comes from no event of the field's own (the context menu's Paste) is the clipboard.
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (key.matches(QKeySequence::Paste)) {
          note({QGuiApplication::clipboard()->text(pastedFrom(key)), Offer::paste});
        } else {
          note({key.text(), Offer::other});
        }
        return false;
      }
      case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent&>(*event).button() == Qt::MiddleButton) {
          note({QGuiApplication::clipboard()->text(QClipboard::Selection), Offer::paste});
        } else {
          _offer.reset();
        }
        return false;
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::ContextMenu:
        _offer.reset();
        return false;
      case QEvent::Drop:
        return dropped(static_cast<QDropEvent&>(*event));
      case QEvent::InputMethod:
        return committed(static_cast<QInputMethodEvent&>(*event));
      default:
        return false;
    }
  }

  // Qt asks this of every change to the text. It refuses the change in progress where
  // rejected() says so. Otherwise it leaves out any half character, a code unit that
  // is no text at all and that no copy or save could carry (Qt's own cut of text set
  // from outside, as a screen reader's editing sets it, can leave one), and changes
  // nothing else.
  State validate(QString& text, int& position) const override {
    if (std::exchange(_refuse, false)) {
      _refused = true;
      return Invalid;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
      const bool paired =
          text[i].isHighSurrogate()
              ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
              : !text[i].isLowSurrogate() || (i > 0 && text[i - 1].isHighSurrogate());
      if (!paired) {
        text.remove(i, 1);
        if (position > i) {
          --position;
        }
        --i;
      }
    }
    return Acceptable;
  }

 private:
  struct Offer {
    QString text;
    enum Way : std::uint8_t { paste, other } way;
  };

  // Where the keyboard's paste takes its text from: Ctrl+Shift+Insert pastes the X
  // selection where Qt's line edit follows X11's keys (wherever a selection is kept).
  [[nodiscard]] static QClipboard::Mode pastedFrom(const QKeyEvent& key) {
    return key.key() == Qt::Key_Insert &&
                   key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                   QGuiApplication::clipboard()->supportsSelection()
               ? QClipboard::Selection
               : QClipboard::Clipboard;
  }

  // What the event offers the field, kept until the next input event, or until
  // the events of the moment are done.
  void note(Offer offer) {
    _offer = std::move(offer);
    const auto forget = [this] { _offer.reset(); };
    QMetaObject::invokeMethod(this, forget, Qt::QueuedConnection);
  }

  // How much of the field's text stays when something is put in at the caret: all
  // but the selection. Kept as it changes, because by the time Qt says that it cut
  // what it put in, the selection is gone and the new text is in.
  void noteWhatStays() { _staying = _field.text().size() - _field.selectionLength(); }

  // A drop goes in where it is let go, beside any selection. What does not fit stays
  // where it came from: a move would take it away from there.
  bool dropped(QDropEvent& drop) {
    const QString text = drop.mimeData()->text();
    note({text, Offer::other});
    const qsizetype room = _field.maxLength() - _field.text().size();
    if (text.size() <= room || _field.isReadOnly()) {
      return false;
    }
    const Fit whole = fit(text, room);
    if (whole.units > 0) {
      QMimeData cut;
      cut.setText(text.left(whole.units));
      QDropEvent instead(drop.position(), drop.possibleActions(), &cut, drop.buttons(),
                         drop.modifiers());
      QCoreApplication::sendEvent(&_field, &instead);
      drop.setDropAction((drop.possibleActions() & Qt::CopyAction) != 0 ? Qt::CopyAction
                                                                        : instead.dropAction());
      drop.setAccepted(instead.isAccepted());
    } else {
      drop.setDropAction(Qt::IgnoreAction);
      drop.ignore();
    }
    say(whole);
    return true;
  }

  // An input method's text goes in at the caret, in place of the selection and of
  // what the input method replaces.
  bool committed(QInputMethodEvent& input) {
    const QString& text = input.commitString();
    note({text, Offer::other});
    const qsizetype room = _field.maxLength() - (_staying - input.replacementLength());
    if (text.size() <= room || _field.isReadOnly()) {
      return false;
    }
    const Fit whole = fit(text, room);
    QInputMethodEvent instead(input.preeditString(), input.attributes());
    instead.setCommitString(text.left(whole.units), input.replacementStart(),
                            input.replacementLength());
    QCoreApplication::sendEvent(&_field, &instead);
    input.setAccepted(instead.isAccepted());
    say(whole);
    return true;
  }

  // Qt has put in the start of what was offered, up to the limit, and the caret is
  // at its end. Where that ends inside a character, a paste is undone and put in again
  // up to the last character that fits: Qt's paste is one step of the undo history
  // from the separation with which every paste begins, so undoing it takes back just
  // that, and the paste put in again is that step once more. A key, or a paste of which
  // not one character fits, is refused: validate() turns the change down, and Qt puts
  // back the text as it was, with no trace in the undo history.
  void rejected() {
    if (std::exchange(_refused, false)) {
      return;  // Qt says that it turned down the change, as validate() asked
    }
    const Offer offer = _offer.value_or(Offer{QGuiApplication::clipboard()->text(), Offer::paste});
    const QString text = _field.text();
    const qsizetype took = std::clamp<qsizetype>(text.size() - _staying, 0, offer.text.size());
    const qsizetype caret = _field.cursorPosition();
    if (caret < took ||
        QStringView(text).mid(caret - took, took) != QStringView(offer.text).left(took)) {
      return;  // not what the field was offered: text that the program put in itself
    }
    Fit whole = fit(offer.text, took);
    if (whole.units < took) {
      if (offer.way == Offer::paste && whole.units > 0) {
        _field.undo();
        _field.insert(offer.text.left(whole.units));
      } else {
        _refuse = true;
        whole.units = 0;
        whole.characters = 0;
      }
    }
    say(whole);
  }

  // Says what did not fit once the event is done, so that the screen reader hears it
  // after the change to the text.
  void say(const Fit& whole) {
    if (whole.characters == whole.of) {
      return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, words = message(whole)] {
          _refuse = false;  // a refusal that Qt never came to ask about is void
          _refused = false;
          tell(words);
        },
        Qt::QueuedConnection);
  }

  void tell(const QString& message) {
    // Under the field, as a window of its own: one made the field's child would be
    // one more text on the page to whoever looks for the page's texts.
    QToolTip::showText(_field.mapToGlobal(QPoint(0, _field.height())), message);
    announceNotice(_field, message);
  }

  QLineEdit& _field;
  std::optional<Offer> _offer;
  qsizetype _staying = 0;
  mutable bool _refuse = false;   // the change in progress is to be turned down
  mutable bool _refused = false;  // it was, and Qt is about to say so
};

}  // namespace

void takeWhatFits(QLineEdit& field) {
  new OverflowWatch(field);
}

}  // namespace ui::qt
