/*
 * Chooses, once at construction, which source the desktop's settings are read from, and merges the
 * portal's contrast into what that source gives. A change in either source recombines both and
 * hands the result to keep(). Waiting for the portal's answer does the same with signals held
 * back, and returns the settings directly.
 */
#include "ui/qt/desktop/desktop_settings.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLatin1StringView>
#include <QList>
#include <QSignalBlocker>
#include <algorithm>
#include <array>

#include "ui/qt/desktop/kde_source.h"
#include "ui/qt/desktop/named_theme_source.h"
#include "ui/qt/desktop/portal_source.h"
#include "ui/qt/desktop/xsettings_source.h"

namespace ui::qt {

namespace {

QList<QByteArray> currentDesktops() {
  // Upper case makes later matches ignore case: "ubuntu:GNOME" gives UBUNTU and GNOME, and one
  // match is enough.
  return qgetenv("XDG_CURRENT_DESKTOP").toUpper().split(':');
}

// The desktops whose settings are GNOME's (the desktops for which Qt would load its
// GTK theme plugin).
bool gnomeLike(const QList<QByteArray>& desktops) {
  static constexpr std::array names{"GNOME", "X-CINNAMON", "CINNAMON", "PANTHEON", "UNITY",
                                    "MATE",  "XFCE",       "LXDE",     "BUDGIE"};
  return std::ranges::any_of(desktops, [](const QByteArray& desktop) {
    return std::ranges::any_of(names, [&](const char* name) { return desktop == name; });
  });
}

}  // namespace

DesktopSettingsReader::DesktopSettingsReader(QObject* parent) : SettingsSource(parent) {
  const QString platform = QGuiApplication::platformName();
  const bool x11 = platform == QLatin1StringView("xcb");
  const bool wayland = platform.startsWith(QLatin1StringView("wayland"));
  if (!x11 && !wayland) {
    return;  // offscreen, or a framebuffer: no desktop
  }
  const QList<QByteArray> desktops = currentDesktops();
  if (QGuiApplication::desktopSettingsAware()) {
    _own = std::make_unique<NamedThemeSource>();
  } else if (desktops.contains("KDE")) {
    _own = std::make_unique<KdeSource>();
  } else if (x11) {
    _own = XSettingsSource::onQtsDisplay();
  }
  // The portal leads only on Wayland, under a GNOME-like desktop, when no source was chosen above;
  // on X11 it adds contrast alone, even if there is no other source.
  const bool portalLeads = !_own && wayland && gnomeLike(desktops);
  _portal = std::make_unique<PortalSource>(portalLeads ? PortalSource::Role::leads
                                                       : PortalSource::Role::contrastOnly);
  // Points into one of the two owned sources, or is null where neither leads; combined() then
  // starts from default settings.
  _lead = portalLeads ? static_cast<SettingsSource*>(_portal.get()) : _own.get();
  for (SettingsSource* source : {_own.get(), static_cast<SettingsSource*>(_portal.get())}) {
    if (source != nullptr) {
      connect(source, &SettingsSource::changed, this, [this] { keep(combined()); });
    }
  }
}

DesktopSettingsReader::~DesktopSettingsReader() = default;

DesktopSettings DesktopSettingsReader::waitForSettings() {
  // What the answer changes is what this returns, not a change to tell of.
  if (_portal) {
    const QSignalBlocker quiet(_portal.get());
    _portal->waitForAnswer();
  }
  const QSignalBlocker quiet(this);
  // With the portal's signal blocked, the connected lambda did not run for its answer, so the
  // sources are combined here before read().
  keep(combined());
  return read();
}

DesktopSettings DesktopSettingsReader::combined() const {
  DesktopSettings desktop = _lead != nullptr ? _lead->read() : DesktopSettings{};
  // The portal's contrast, over whichever source leads.
  if (_portal) {
    // The portal can turn high contrast on but never off: a leading source that asks for it keeps
    // it.
    desktop.reading.highContrast =
        desktop.reading.highContrast || _portal->read().reading.highContrast;
  }
  return desktop;
}

}  // namespace ui::qt
