// How a live value reaches a screen reader through the AT-SPI bridge of a Qt that has no
// announcement event (before 6.8: Debian 12 and Ubuntu 24.04 have 6.4), and
// why each step is as it is. Orca, the screen reader of the GNOME desktop, ignores text
// changes of labels; it speaks a change of the name or description of the object that
// it tracks as the focus, and an object of the notification role when it shows. The
// latter would come out as "notification 3", be kept in Orca's list of desktop
// notifications and be spoken whatever window is in front; a description change of the
// focused object is spoken as "3", only while the user is in this window. Qt announces
// a description change itself, but its event carries a reference to the object where
// the new text belongs, so a client can only drop its cached copy, and Orca has no text
// to speak. So the description is set here without Qt's event, and the event goes out
// from here with the new text, laid out as Qt's bridge lays out all its events, on the
// bridge's own connection.

#include "ui/qt/accessibility/live_text.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

namespace ui::qt {

namespace {

Q_LOGGING_CATEGORY(accessibilityLog, "ui.accessibility")

// What Qt 6.4's bridge is made of, as far as this relies on it: the name of its
// connection to the accessibility bus, the paths at which it serves objects, and the
// path of the application object. routeTo() checks the connection and the object's
// path before each use.
const QString bridgeConnectionName = QStringLiteral("a11y");
const QString accessiblePathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString applicationPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString objectEventInterface = QStringLiteral("org.a11y.atspi.Event.Object");
const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");

void explainOnce(const char* why) {
  static bool explained = false;
  if (!std::exchange(explained, true)) {
    qCDebug(accessibilityLog, "live values are not announced: %s", why);
  }
}

struct BusRoute {
  QDBusConnection bus;
  QString path;
};

// The bridge's connection and the path at which it serves `object`; nothing when the
// connection is not there or the bridge does not serve that path as that object.
std::optional<BusRoute> routeTo(QAccessibleInterface* object) {
  QDBusConnection bus(bridgeConnectionName);
  if (!bus.isConnected()) {
    explainOnce("Qt's accessibility bridge has no connection named \"a11y\"");
    return std::nullopt;
  }
  QString path = accessiblePathPrefix + QString::number(QAccessible::uniqueId(object));
  // The bridge answers introspection of a path only for an object that it finds there,
  // and it finds objects by the id that the path ends with.
  const auto* served = qobject_cast<const QDBusVirtualObject*>(bus.objectRegisteredAt(path));
  if (served == nullptr || !served->introspect(path).contains(accessibleInterface)) {
    explainOnce("Qt's accessibility bridge does not serve the focused object at the path");
    return std::nullopt;
  }
  return BusRoute{bus, std::move(path)};
}

// object:property-change:accessible-description, laid out as Qt's bridge lays out every
// event (siiv(so)): what changed, two unused numbers, the new value, and the
// application that sends it. AT-SPI clients update their cached description from it.
void sendDescriptionChange(const BusRoute& route, const QString& description) {
  QDBusArgument application;
  application.beginStructure();
  application << route.bus.baseService() << QDBusObjectPath(applicationPath);
  application.endStructure();
  QDBusMessage event = QDBusMessage::createSignal(route.path, objectEventInterface,
                                                  QStringLiteral("PropertyChange"));
  event << QStringLiteral("accessible-description") << 0 << 0
        << QVariant::fromValue(QDBusVariant(description)) << QVariant::fromValue(application);
  route.bus.send(event);
}

// Holds back the description change that setAccessibleDescription() reports, for the
// length of that one call, which reports nothing else. With no handler installed before
// (Qt's default), every event is dropped meanwhile; an installed one gets all but that.
QAccessible::UpdateHandler outerUpdateHandler = nullptr;

void holdBackDescriptionChange(QAccessibleEvent* event) {
  if (event->type() != QAccessible::DescriptionChanged && outerUpdateHandler != nullptr) {
    outerUpdateHandler(event);
  }
}

void setDescriptionWithoutQtsEvent(QWidget& widget, const QString& description) {
  outerUpdateHandler = QAccessible::installUpdateHandler(holdBackDescriptionChange);
  widget.setAccessibleDescription(description);
  QAccessible::installUpdateHandler(std::exchange(outerUpdateHandler, nullptr));
}

// One per window: which object holds the live text as its description, and what its
// own description was.
class LiveTextPresenter final : public QObject {
  Q_OBJECT

 public:
  explicit LiveTextPresenter(QWidget& window) : QObject(&window), _window(window) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { focusMoved(now); });
  }

  static LiveTextPresenter& of(QWidget& window) {
    for (QObject* child : window.children()) {
      if (auto* presenter = qobject_cast<LiveTextPresenter*>(child)) {
        return *presenter;
      }
    }
    return *new LiveTextPresenter(window);
  }

  // `aboutTheFocus`: the text is news about the focused control itself.
  void present(const QString& text, bool aboutTheFocus = false) {
    QWidget* target = _window.focusWidget();
    if (target == nullptr) {
      target = &_window;
    }
    // A field's description is what the field is for (its hint); a count in its
    // place would tell the user the field is something else. Someone typing keeps
    // their field as it is; the count stays on the page to be read.
    if (!aboutTheFocus && (text == _lastText || qobject_cast<QLineEdit*>(target) != nullptr)) {
      return;
    }
    _lastText = text;
    if (_holder != target) {
      giveBack();
    }
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(target);
    if (object == nullptr) {
      return;
    }
    const std::optional<BusRoute> route = routeTo(object);
    if (!route) {
      return;
    }
    if (_holder != target) {
      _holder = target;
      _ownDescription = target->accessibleDescription();
    }
    setDescriptionWithoutQtsEvent(*target, text);
    // The event carries what the object now reports, and it must be the text.
    if (object->text(QAccessible::Description) != text) {
      setDescriptionWithoutQtsEvent(*target, _ownDescription);
      _holder = nullptr;
      explainOnce("the focused object does not report its accessible description");
      return;
    }
    _heldText = text;
    sendDescriptionChange(*route, text);
  }

 private:
  // Qt reports a focus change on the bus right after it signals the change, in the same
  // call; the description goes back from the event loop, after that report. When the
  // window merely goes inactive, the focus stays where it was and so does the text.
  void focusMoved(QWidget* now) {
    if (_holder && now != nullptr && now != _holder) {
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (_holder && QApplication::focusWidget() != _holder) {
              giveBack();
            }
          },
          Qt::QueuedConnection);
    }
  }

  void giveBack() {
    QWidget* holder = std::exchange(_holder, nullptr);
    // Somebody else set the description since: theirs stands, and Qt reported it.
    if (holder == nullptr || holder->accessibleDescription() != _heldText) {
      return;
    }
    QAccessibleInterface* object =
        QAccessible::isActive() ? QAccessible::queryAccessibleInterface(holder) : nullptr;
    const std::optional<BusRoute> route =
        object != nullptr ? routeTo(object) : std::optional<BusRoute>();
    if (!route) {
      // Qt's own event: clients drop the cached text and ask again.
      holder->setAccessibleDescription(_ownDescription);
      return;
    }
    setDescriptionWithoutQtsEvent(*holder, _ownDescription);
    sendDescriptionChange(*route, object->text(QAccessible::Description));
  }

  QWidget& _window;
  QString _lastText;
  QPointer<QWidget> _holder;
  QString _ownDescription;
  QString _heldText;
};

}  // namespace

void announceLiveText(QWidget& source, const QString& text) {
  QWidget* window = source.window();
  if (window == nullptr || !QAccessible::isActive()) {
    return;
  }
  LiveTextPresenter::of(*window).present(text);
}

void announceNotice(QWidget& subject, const QString& text) {
  QWidget* window = subject.window();
  if (window == nullptr || !QAccessible::isActive() || !subject.hasFocus()) {
    return;
  }
  LiveTextPresenter::of(*window).present(text, true);
}

}  // namespace ui::qt

#include "live_text_description.moc"
