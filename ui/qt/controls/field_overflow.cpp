#include "ui/qt/controls/field_overflow.h"

#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QToolTip>
#include <algorithm>
#include <optional>

#include "ui/qt/accessibility/live_text.h"

namespace ui::qt {

namespace {

qsizetype characters(QStringView text) {
  qsizetype count = 0;
  for (const QChar unit : text) {
    count += unit.isLowSurrogate() ? 0 : 1;
  }
  return count;
}

// Watches what each event would put in the field, and when Qt's line edit says that
// it took less than that (inputRejected), says how much went in once the event is
// done (the field's validator may still drop half a character at the end). What
// comes from no event of the field's own (the context menu's Paste) is the clipboard.
class OverflowWatch final : public QObject {
 public:
  explicit OverflowWatch(QLineEdit& field) : QObject(&field), _field(field) {
    field.installEventFilter(this);
    connect(&field, &QLineEdit::inputRejected, this, &OverflowWatch::rejected);
  }

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (std::optional<QString> text = offered(*event)) {
      _offer = Offer{*std::move(text), _field.text().size() - _field.selectedText().size()};
      const auto forget = [this] { _offer.reset(); };
      QMetaObject::invokeMethod(this, forget, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  struct Offer {
    QString text;
    qsizetype before;  // what stays of the field's text around it
  };

  [[nodiscard]] static std::optional<QString> offered(const QEvent& event) {
    switch (event.type()) {
      case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.matches(QKeySequence::Paste)) {
          return QGuiApplication::clipboard()->text();
        }
        return key.text();
      }
      case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent&>(event).button() == Qt::MiddleButton) {
          return QGuiApplication::clipboard()->text(QClipboard::Selection);
        }
        return std::nullopt;
      case QEvent::Drop:
        return static_cast<const QDropEvent&>(event).mimeData()->text();
      case QEvent::InputMethod:
        return static_cast<const QInputMethodEvent&>(event).commitString();
      default:
        return std::nullopt;
    }
  }

  void rejected() {
    const Offer offer = _offer.value_or(Offer{QGuiApplication::clipboard()->text(),
                                              _field.text().size() - _field.selectedText().size()});
    // Qt has put in what fits but not yet checked it: the message waits for that.
    QMetaObject::invokeMethod(
        this,
        [this, offer] {
          const qsizetype units =
              std::clamp<qsizetype>(_field.text().size() - offer.before, 0, offer.text.size());
          const qsizetype kept = characters(QStringView(offer.text).left(units));
          const qsizetype attempted = characters(offer.text);
          if (kept < attempted) {
            tell(overflowMessage(kept, attempted));
          }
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
};

}  // namespace

QString overflowMessage(qsizetype kept, qsizetype attempted) {
  const QLocale locale;
  if (kept == 0) {
    return attempted == 1
               ? QStringLiteral("The field is full: the character was not added.")
               : QStringLiteral("The field is full: none of the %1 characters were added.")
                     .arg(locale.toString(attempted));
  }
  return QStringLiteral("Only %1 of the %2 characters fit in the field; %3 were left out.")
      .arg(locale.toString(kept), locale.toString(attempted), locale.toString(attempted - kept));
}

void sayWhatDoesNotFit(QLineEdit& field) {
  new OverflowWatch(field);
}

}  // namespace ui::qt
