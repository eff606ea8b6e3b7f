#pragma once

// The desktop's settings portal (org.freedesktop.portal.Settings) on the session
// bus: GNOME's settings on Wayland, and any desktop's contrast setting.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/qt/desktop/settings_source.h"

namespace ui::qt {

namespace desktop_formats {

// What the settings portal's groups say: org.gnome.desktop.interface's font-name,
// text-scaling-factor, cursor-blink, cursor-blink-time and icon-theme (where
// `gnomeLike`), and high contrast from org.gnome.desktop.a11y.interface's
// high-contrast or org.freedesktop.appearance's contrast (anywhere: a portal serves
// GNOME's groups only where GNOME's settings are installed, and they are the user's
// there).
[[nodiscard]] DesktopSettings fromPortal(const QMap<QString, QVariantMap>& groups, bool gnomeLike);

}  // namespace desktop_formats

// Asked once for every group wanted, and told of each change from before it is
// asked, so that a change made while the question is on its way is not lost.
class PortalSource final : public SettingsSource {
  Q_OBJECT

 public:
  // Where the portal leads (the session's own source: GNOME-like Wayland), its GNOME
  // groups are read, the bus starts it if it is not running, and its first answer
  // is awaited. Elsewhere it is asked only if it already runs, for its contrast.
  enum class Role : std::uint8_t { leads, contrastOnly };

  explicit PortalSource(Role role);

  // Waits for the first answer, if it is still awaited: up to 1.5 s for a portal
  // that the session bus is starting, whose answer then comes later as a change.
  void waitForAnswer();

 private:
  Q_SLOT void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);
  void take(const QDBusPendingCall& answer);
  void reread();

  bool _leads;
  QDBusConnection _bus;
  QDBusMessage _readAll;
  std::optional<QDBusPendingCall> _asked;
  std::unique_ptr<QDBusPendingCallWatcher> _late;
  QMap<QString, QVariantMap> _groups;
  bool _answered = false;
  // Each (group, key) that changed before the answer came, whose value there is older.
  QList<QPair<QString, QString>> _changedWhileAsked;
};

}  // namespace ui::qt
