#include "ui/qt/desktop/portal_source.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <utility>

#include "ui/qt/desktop/desktop_formats.h"

namespace ui::qt {

namespace desktop_formats {

namespace {

// A value from the portal: D-Bus variants may come wrapped once more.
QVariant unwrapped(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

DesktopSettings fromPortal(const QMap<QString, QVariantMap>& groups, bool gnomeLike) {
  DesktopSettings desktop;
  if (gnomeLike) {
    const QVariantMap interface = groups.value(QStringLiteral("org.gnome.desktop.interface"));
    if (const QVariant font = unwrapped(interface.value(QStringLiteral("font-name")));
        font.userType() == QMetaType::QString) {
      desktop.reading.font = fontFromPango(font.toString());
    }
    if (const QVariant scale = unwrapped(interface.value(QStringLiteral("text-scaling-factor")));
        scale.userType() == QMetaType::Double && isReadableScale(scale.toDouble())) {
      desktop.reading.textScale = scale.toDouble();
    }
    const QVariant blinks = unwrapped(interface.value(QStringLiteral("cursor-blink")));
    const QVariant cycle = unwrapped(interface.value(QStringLiteral("cursor-blink-time")));
    desktop.cursorFlashTime = gnomeCaret(
        blinks.userType() == QMetaType::Bool ? std::optional(blinks.toBool()) : std::nullopt,
        cycle.userType() == QMetaType::Int ? std::optional(cycle.toInt()) : std::nullopt);
    if (const QVariant icons = unwrapped(interface.value(QStringLiteral("icon-theme")));
        icons.userType() == QMetaType::QString && !icons.toString().isEmpty()) {
      desktop.iconTheme = icons.toString();
    }
  }
  const QVariant a11y = unwrapped(groups.value(QStringLiteral("org.gnome.desktop.a11y.interface"))
                                      .value(QStringLiteral("high-contrast")));
  // 1 is "higher contrast" (org.freedesktop.portal.Settings).
  const QVariant contrast = unwrapped(
      groups.value(QStringLiteral("org.freedesktop.appearance")).value(QStringLiteral("contrast")));
  desktop.reading.highContrast = (a11y.userType() == QMetaType::Bool && a11y.toBool()) ||
                                 (contrast.userType() == QMetaType::UInt && contrast.toUInt() == 1);
  return desktop;
}

}  // namespace desktop_formats

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// How long the first frame waits for a portal that the session bus is starting:
// about twice what it took on a quiet machine (0.7 s).
constexpr std::chrono::milliseconds portalPatience{1500};

}  // namespace

PortalSource::PortalSource(Role role)
    : _leads(role == Role::leads), _bus(QDBusConnection::sessionBus()) {
  if (!_bus.isConnected()) {
    return;
  }
  // Changes first, then the question: the bus passes on a change only to those that
  // have subscribed, and one that the portal sends before its answer would be lost.
  // The string-based connect is the only one QtDBus has. It finds the slot's
  // parameter types by name, and knows QDBusVariant's only once the type is
  // registered: without that it refuses the slot and nothing follows.
  qRegisterMetaType<QDBusVariant>();
  _bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
               SLOT(settingChanged(QString, QString, QDBusVariant)));
  QDBusMessage readAll = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings,
                                                        QStringLiteral("ReadAll"));
  readAll << QStringList{QStringLiteral("org.gnome.desktop.interface"),
                         QStringLiteral("org.gnome.desktop.a11y.interface"),
                         QStringLiteral("org.freedesktop.appearance")};
  readAll.setAutoStartService(_leads);
  _readAll = readAll;
  _asked = _bus.asyncCall(readAll, static_cast<int>(portalPatience.count()));
}

void PortalSource::waitForAnswer() {
  if (!_asked) {
    return;
  }
  QDBusPendingCall asked = *_asked;
  _asked.reset();
  asked.waitForFinished();
  if (asked.isError() && asked.error().type() == QDBusError::NoReply) {
    // Still starting: its answer, when it comes, is a change.
    _late = std::make_unique<QDBusPendingCallWatcher>(_bus.asyncCall(_readAll), this);
    connect(_late.get(), &QDBusPendingCallWatcher::finished, this, [this] { take(*_late); });
    return;
  }
  take(asked);
}

void PortalSource::settingChanged(const QString& group, const QString& key,
                                  const QDBusVariant& value) {
  _groups[group].insert(key, value.variant());
  if (!_answered) {
    _changedWhileAsked.append({group, key});
  }
  reread();
}

void PortalSource::take(const QDBusPendingCall& answer) {
  _answered = true;
  const QList<QPair<QString, QString>> changedWhileAsked = std::exchange(_changedWhileAsked, {});
  const QDBusMessage reply = answer.reply();
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    return;
  }
  QMap<QString, QVariantMap> answered;
  reply.arguments().constFirst().value<QDBusArgument>() >> answered;
  // The answer was written before the changes that came ahead of it.
  for (const auto& [group, key] : changedWhileAsked) {
    answered[group].insert(key, _groups.value(group).value(key));
  }
  _groups = std::move(answered);
  reread();
}

void PortalSource::reread() {
  keep(desktop_formats::fromPortal(_groups, _leads));
}

}  // namespace ui::qt
