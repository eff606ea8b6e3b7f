#include "ui/qt/desktop/xsettings_source.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <xcb/xcb.h>

#include "ui/qt/desktop/desktop_formats.h"

namespace ui::qt {

namespace desktop_formats {

namespace {

// Reads the XSETTINGS property: a byte order, a serial and the settings, each with
// its type, name and value, padded to four bytes (the layout of freedesktop.org's
// XSETTINGS document).
class XSettingsReader {
 public:
  explicit XSettingsReader(QByteArrayView data) : _data(data) {}

  std::optional<XSettings> read() {
    const auto order = byte();
    if (!order || (*order != 0 && *order != 1) || !skip(3)) {
      return std::nullopt;
    }
    _bigEndian = *order == 1;
    const auto serial = card32();
    const auto count = card32();
    if (!serial || !count) {
      return std::nullopt;
    }
    XSettings settings;
    for (std::uint32_t i = 0; i < *count; ++i) {
      if (!readSetting(settings)) {
        return std::nullopt;
      }
    }
    return settings;
  }

 private:
  static constexpr std::uint8_t integer = 0;
  static constexpr std::uint8_t string = 1;
  static constexpr std::uint8_t colour = 2;

  bool readSetting(XSettings& settings) {
    const auto type = byte();
    const auto nameLength = skip(1) ? card16() : std::nullopt;
    if (!type || !nameLength) {
      return false;
    }
    const auto name = bytes(*nameLength);
    if (!name || !pad(*nameLength) || !card32()) {  // the serial of its last change
      return false;
    }
    switch (*type) {
      case integer: {
        const auto value = card32();
        if (!value) {
          return false;
        }
        settings.insert(name->toByteArray(), static_cast<int>(*value));
        return true;
      }
      case string: {
        const auto length = card32();
        const auto value = length ? bytes(*length) : std::nullopt;
        if (!value || !pad(*length)) {
          return false;
        }
        settings.insert(name->toByteArray(), value->toByteArray());
        return true;
      }
      case colour:
        return skip(8);
      default:
        return false;  // no way to tell how long it is
    }
  }

  std::optional<QByteArrayView> bytes(std::uint32_t count) {
    if (std::cmp_greater(count, _data.size() - _at)) {
      return std::nullopt;
    }
    const QByteArrayView taken = _data.sliced(_at, count);
    _at += count;
    return taken;
  }
  bool skip(std::uint32_t count) { return bytes(count).has_value(); }
  bool pad(std::uint32_t length) { return skip((4 - length % 4) % 4); }
  std::optional<std::uint8_t> byte() {
    const auto taken = bytes(1);
    return taken ? std::optional(static_cast<std::uint8_t>(taken->front())) : std::nullopt;
  }
  std::optional<std::uint16_t> card16() { return card<std::uint16_t>(); }
  std::optional<std::uint32_t> card32() { return card<std::uint32_t>(); }
  // An unsigned number in the property's byte order.
  template <typename Card>
  std::optional<Card> card() {
    const auto taken = bytes(static_cast<std::uint32_t>(sizeof(Card)));
    if (!taken) {
      return std::nullopt;
    }
    return _bigEndian ? qFromBigEndian<Card>(taken->data())
                      : qFromLittleEndian<Card>(taken->data());
  }

  QByteArrayView _data;
  qsizetype _at = 0;
  bool _bigEndian = false;
};

}  // namespace

std::optional<XSettings> parseXSettings(QByteArrayView data) {
  return XSettingsReader(data).read();
}

DesktopSettings fromXSettings(const XSettings& settings) {
  DesktopSettings desktop;
  if (const QVariant font = settings.value("Gtk/FontName");
      font.userType() == QMetaType::QByteArray) {
    desktop.reading.font = fontFromPango(QString::fromUtf8(font.toByteArray()));
  }
  // GNOME's settings daemon names a high-contrast theme while High Contrast is on.
  if (const QVariant theme = settings.value("Net/ThemeName");
      theme.userType() == QMetaType::QByteArray) {
    desktop.reading.highContrast = theme.toByteArray().startsWith("HighContrast");
  }
  const auto number = [&](const char* name) {
    const QVariant value = settings.value(name);
    return value.userType() == QMetaType::Int ? std::optional(value.toInt()) : std::nullopt;
  };
  const std::optional<int> blinks = number("Net/CursorBlink");
  desktop.cursorFlashTime = gnomeCaret(blinks ? std::optional(*blinks != 0) : std::nullopt,
                                       number("Net/CursorBlinkTime"));
  return desktop;
}

}  // namespace desktop_formats

namespace {

template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_intern_atom_cookie_t intern(xcb_connection_t* connection, std::string_view name) {
  return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
}

xcb_atom_t atom(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
  const XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr),
                                              &std::free);
  return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

std::unique_ptr<XSettingsSource> XSettingsSource::onQtsDisplay() {
  const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = native != nullptr ? native->connection() : nullptr;
  return connection != nullptr ? std::make_unique<XSettingsSource>(connection) : nullptr;
}

// The manager's window is watched for its property, and the root window for the
// message that a new manager sends. A few round trips: the atoms, the root's event
// mask, the selection's owner and its property.
XSettingsSource::XSettingsSource(xcb_connection_t* connection)
    : _connection(connection),
      _root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {
  // The settings of the display's first screen: programs are shown there on all
  // but the rare X servers that run a screen per monitor.
  // Asked together, answered in one round trip.
  const xcb_intern_atom_cookie_t selection = intern(connection, "_XSETTINGS_S0");
  const xcb_intern_atom_cookie_t property = intern(connection, "_XSETTINGS_SETTINGS");
  const xcb_intern_atom_cookie_t manager = intern(connection, "MANAGER");
  _selection = atom(connection, selection);
  _property = atom(connection, property);
  _manager = atom(connection, manager);
  // A new manager announces itself to the root window's structure listeners. Qt's
  // own listening there is kept: the mask is added to, not replaced.
  const XReply<xcb_get_window_attributes_reply_t> root(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, _root),
                                      nullptr),
      &std::free);
  if (root != nullptr && (root->your_event_mask & XCB_EVENT_MASK_STRUCTURE_NOTIFY) == 0) {
    const std::uint32_t mask = root->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, _root, XCB_CW_EVENT_MASK, &mask);
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
  reread();
}

XSettingsSource::~XSettingsSource() {
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->removeNativeEventFilter(this);
  }
}

std::optional<desktop_formats::XSettings> XSettingsSource::readProperty() {
  const XReply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(_connection, xcb_get_selection_owner(_connection, _selection),
                                    nullptr),
      &std::free);
  _owner = owner != nullptr ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
  if (_owner == XCB_WINDOW_NONE) {
    return std::nullopt;
  }
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(_connection, _owner, XCB_CW_EVENT_MASK, &mask);
  // Far more than any settings manager writes (a few kilobytes).
  constexpr std::uint32_t longest = 64 * 1024;
  const XReply<xcb_get_property_reply_t> settings(
      xcb_get_property_reply(
          _connection,
          xcb_get_property(_connection, 0, _owner, _property, _property, 0, longest / 4), nullptr),
      &std::free);
  if (!settings || settings->format != 8 || settings->bytes_after != 0) {
    return std::nullopt;
  }
  return desktop_formats::parseXSettings(
      QByteArrayView(static_cast<const char*>(xcb_get_property_value(settings.get())),
                     xcb_get_property_value_length(settings.get())));
}

void XSettingsSource::reread() {
  const auto settings = readProperty();
  keep(settings ? desktop_formats::fromXSettings(*settings) : DesktopSettings{});
}

// Sees every event of Qt's connection; takes none of them away from Qt.
bool XSettingsSource::nativeEventFilter(const QByteArray& type, void* message,
                                        qintptr* /*result*/) {
  if (type != "xcb_generic_event_t") {
    return false;
  }
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  bool news = false;
  switch (event->response_type & ~0x80U) {
    case XCB_PROPERTY_NOTIFY: {
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      news = notify->window == _owner && notify->atom == _property;
      break;
    }
    case XCB_DESTROY_NOTIFY:
      news = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == _owner;
      break;
    case XCB_CLIENT_MESSAGE: {
      const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
      news = client->window == _root && client->type == _manager && client->format == 32 &&
             client->data.data32[1] == _selection;
      break;
    }
    default:
      break;
  }
  if (news) {
    // Read outside of Qt's handling of its events.
    QMetaObject::invokeMethod(this, &XSettingsSource::reread, Qt::QueuedConnection);
  }
  return false;
}

}  // namespace ui::qt
