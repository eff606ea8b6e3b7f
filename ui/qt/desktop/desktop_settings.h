#pragma once

// What the user set on the desktop for reading the screen (the interface font, Large
// Text, high contrast) and for the caret, read where each kind of session keeps it,
// without loading a desktop theme plugin for it.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "ui/theme.h"

namespace ui::qt {

struct DesktopSettings {
  ReadingSettings reading;
  // The caret's blink cycle in milliseconds, 0 for a steady caret; none leaves Qt's.
  std::optional<int> cursorFlashTime;
  // The icon theme by name, where the settings portal is the session's source; none
  // leaves Qt's. Qt's GNOME title bar on Wayland draws its buttons from it.
  std::optional<QString> iconTheme;

  friend bool operator==(const DesktopSettings&, const DesktopSettings&) = default;
};

// Reads the desktop's settings once the application exists, and says when they
// change. Where they come from (docs/design.md has why):
// - KDE Plasma, on X11 and Wayland: kdeglobals, the files Plasma writes them to;
// - other X11 sessions: XSETTINGS, which GNOME's, Xfce's, MATE's and Cinnamon's
//   settings daemons serve to every program on the display;
// - GNOME-like Wayland sessions: the desktop's settings portal, on the session bus;
// - wherever the user named a Qt platform theme (QT_QPA_PLATFORMTHEME): that theme.
// High contrast comes also from the portal's appearance setting wherever a portal is
// running. Offscreen, and where none of these is there, nothing is set.
class DesktopSettingsReader final : public QObject {
  Q_OBJECT

 public:
  explicit DesktopSettingsReader(QObject* parent = nullptr);
  DesktopSettingsReader(const DesktopSettingsReader&) = delete;
  DesktopSettingsReader& operator=(const DesktopSettingsReader&) = delete;
  ~DesktopSettingsReader() override;

  // The settings as now known. The portal may still be starting when the first
  // window is made (the session bus starts it on first use): this waits a while for
  // its answer, and a later answer comes as `changed`, as does every change after.
  [[nodiscard]] DesktopSettings settings();

 signals:
  void changed(const ui::qt::DesktopSettings& settings);

 private:
  class Portal;
  class XSettingsSource;
  class KdeSource;

  [[nodiscard]] DesktopSettings combined() const;
  // Says `changed` if the settings are not those last said.
  void tell();

  DesktopSettings _own;  // from the session's own source, one of:
  std::unique_ptr<XSettingsSource> _xsettings;
  std::unique_ptr<KdeSource> _kde;
  std::unique_ptr<Portal> _portal;  // null where none is asked
  DesktopSettings _told;
};

// The formats that the settings come in, each read on its own.
namespace desktop_formats {

// A font as GNOME names it: a Pango font description such as "Cantarell 11",
// "DejaVu Serif Bold 18" or "Sans 15px". Style words are left out: the page keeps
// its own weights.
[[nodiscard]] std::optional<InterfaceFont> fontFromPango(const QString& description);

// A font as Qt writes it in text (QFont::toString), as kdeglobals keeps it.
[[nodiscard]] std::optional<InterfaceFont> fontFromQt(const QString& description);

// The XSETTINGS property (freedesktop.org's XSETTINGS spec, version 0.5):
// every setting by name, an integer as an int, a string as a QByteArray (colours
// are left out). None for data that is not such a property.
using XSettings = QHash<QByteArray, QVariant>;
[[nodiscard]] std::optional<XSettings> parseXSettings(QByteArrayView data);

// What the XSETTINGS say: Gtk/FontName, Net/CursorBlink and Net/CursorBlinkTime, and
// high contrast where Net/ThemeName is one of GNOME's high-contrast themes. Large
// Text is not taken: on X11 it arrives as the display's resolution (Xft/DPI).
[[nodiscard]] DesktopSettings fromXSettings(const XSettings& settings);

// What kdeglobals files say (the user's first, then the system's): the General
// group's font and the KDE group's CursorBlinkRate.
[[nodiscard]] DesktopSettings fromKdeGlobals(const QStringList& files);

// What the settings portal's groups say: org.gnome.desktop.interface's font-name,
// text-scaling-factor, cursor-blink, cursor-blink-time and icon-theme (where
// `gnomeLike`), and high contrast from org.gnome.desktop.a11y.interface's
// high-contrast or org.freedesktop.appearance's contrast (anywhere: a portal serves
// GNOME's groups only where GNOME's settings are installed, and they are the user's
// there).
[[nodiscard]] DesktopSettings fromPortal(const QMap<QString, QVariantMap>& groups, bool gnomeLike);

}  // namespace desktop_formats

}  // namespace ui::qt
