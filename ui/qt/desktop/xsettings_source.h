#pragma once

// The XSETTINGS that GNOME's, Xfce's, MATE's and Cinnamon's settings daemons serve
// to every program on an X11 display.

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

#include "ui/qt/desktop/settings_source.h"

struct xcb_connection_t;

namespace ui::qt {

namespace desktop_formats {

// The XSETTINGS property (freedesktop.org's XSETTINGS document, version 0.5):
// every setting by name, an integer as an int, a string as a QByteArray (colours
// are left out). None for data that is not such a property.
using XSettings = QHash<QByteArray, QVariant>;
[[nodiscard]] std::optional<XSettings> parseXSettings(QByteArrayView data);

// What the XSETTINGS say: Gtk/FontName, Net/CursorBlink and Net/CursorBlinkTime, and
// high contrast where Net/ThemeName is one of GNOME's high-contrast themes. Large
// Text is not taken: on X11 it arrives as the display's resolution (Xft/DPI).
[[nodiscard]] DesktopSettings fromXSettings(const XSettings& settings);

}  // namespace desktop_formats

// The display's XSETTINGS, read on Qt's own X connection, and read again when the
// settings manager changes them or another takes its place.
class XSettingsSource final : public SettingsSource, private QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  // On the connection of Qt's X11 platform; none off X11.
  [[nodiscard]] static std::unique_ptr<XSettingsSource> onQtsDisplay();

  explicit XSettingsSource(xcb_connection_t* connection);
  XSettingsSource(const XSettingsSource&) = delete;
  XSettingsSource& operator=(const XSettingsSource&) = delete;
  ~XSettingsSource() override;

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
  // The manager's settings now; none where no manager runs.
  [[nodiscard]] std::optional<desktop_formats::XSettings> readProperty();
  void reread();

  xcb_connection_t* _connection;
  std::uint32_t _root;
  std::uint32_t _selection = 0;
  std::uint32_t _property = 0;
  std::uint32_t _manager = 0;
  std::uint32_t _owner = 0;  // the manager's window; none where no manager runs
};

}  // namespace ui::qt
