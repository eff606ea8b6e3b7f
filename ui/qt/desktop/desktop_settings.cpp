#include "ui/qt/desktop/desktop_settings.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLatin1StringView>
#include <QList>
#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <xcb/xcb.h>

namespace ui::qt {

namespace desktop_formats {

namespace {

// The words that a Pango font description may carry between the family and the
// size: style, variant, weight, stretch and gravity (pango_font_description_from_string).
constexpr std::array pangoStyleWords{
    "normal",
    "roman",
    "oblique",
    "italic",
    "small-caps",
    "all-small-caps",
    "petite-caps",
    "all-petite-caps",
    "unicase",
    "title-caps",
    "thin",
    "ultra-light",
    "ultralight",
    "extra-light",
    "extralight",
    "light",
    "semi-light",
    "semilight",
    "demi-light",
    "demilight",
    "book",
    "regular",
    "medium",
    "semi-bold",
    "semibold",
    "demi-bold",
    "demibold",
    "bold",
    "ultra-bold",
    "ultrabold",
    "extra-bold",
    "extrabold",
    "heavy",
    "black",
    "ultra-heavy",
    "ultraheavy",
    "ultra-black",
    "ultrablack",
    "ultra-condensed",
    "extra-condensed",
    "condensed",
    "semi-condensed",
    "semi-expanded",
    "expanded",
    "extra-expanded",
    "ultra-expanded",
    "not-rotated",
    "south",
    "upside-down",
    "north",
    "rotated-left",
    "east",
    "rotated-right",
    "west",
};

bool isPangoStyleWord(QStringView word) {
  return std::ranges::any_of(pangoStyleWords, [&](const char* style) {
    return word.compare(QLatin1StringView(style), Qt::CaseInsensitive) == 0;
  });
}

constexpr double pointsPerPixel = 72.0 / 96.0;

std::optional<InterfaceFont> interfaceFont(QString family, double points) {
  family = family.trimmed();
  if (family.isEmpty() || !std::isfinite(points) || points <= 0) {
    return std::nullopt;
  }
  return InterfaceFont{.family = family.toStdString(), .points = points};
}

// Reads the XSETTINGS property: a byte order, a serial and the settings, each with
// its type, name and value, padded to four bytes (as freedesktop.org's XSETTINGS spec lays it out).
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
    if (count > static_cast<std::uint64_t>(_data.size() - _at)) {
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

// A value from the portal: D-Bus variants may come wrapped once more.
QVariant unwrapped(QVariant value) {
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

std::optional<InterfaceFont> fontFromPango(const QString& description) {
  QStringList words = description.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Variations ("@wght=200") come last.
  while (!words.isEmpty() && words.last().startsWith(QLatin1Char('@'))) {
    words.removeLast();
  }
  if (words.isEmpty()) {
    return std::nullopt;
  }
  QString size = words.takeLast();
  const bool inPixels = size.endsWith(QLatin1StringView("px"));
  if (inPixels) {
    size.chop(2);
  }
  bool isNumber = false;
  const double value = size.toDouble(&isNumber);
  if (!isNumber) {
    return std::nullopt;  // no size: nothing to read by
  }
  while (!words.isEmpty() && isPangoStyleWord(words.last())) {
    words.removeLast();
  }
  // A list of families, the first one wanted most.
  const QString families = words.join(QLatin1Char(' '));
  return interfaceFont(families.section(QLatin1Char(','), 0, 0),
                       inPixels ? value * pointsPerPixel : value);
}

std::optional<InterfaceFont> fontFromQt(const QString& description) {
  QFont font;
  if (description.trimmed().isEmpty() || !font.fromString(description)) {
    return std::nullopt;
  }
  const double points =
      font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * pointsPerPixel;
  return interfaceFont(font.family(), points);
}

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
  const QVariant blinks = settings.value("Net/CursorBlink");
  const QVariant cycle = settings.value("Net/CursorBlinkTime");
  if (blinks.userType() == QMetaType::Int && blinks.toInt() == 0) {
    desktop.cursorFlashTime = 0;
  } else if (cycle.userType() == QMetaType::Int && cycle.toInt() > 0) {
    desktop.cursorFlashTime = cycle.toInt();
  }
  return desktop;
}

DesktopSettings fromKdeGlobals(const QStringList& files) {
  DesktopSettings desktop;
  bool fontRead = false;
  bool blinkRead = false;
  for (const QString& file : files) {
    const QSettings settings(file, QSettings::IniFormat);
    // QSettings reads a comma-separated value as a list.
    if (const QVariant font = settings.value(QStringLiteral("font")); !fontRead && font.isValid()) {
      desktop.reading.font = fontFromQt(font.toStringList().join(QLatin1Char(',')));
      fontRead = true;
    }
    if (const QVariant rate = settings.value(QStringLiteral("KDE/CursorBlinkRate"));
        !blinkRead && rate.isValid()) {
      bool isNumber = false;
      const int milliseconds = rate.toInt(&isNumber);
      if (isNumber) {
        // As Plasma's own programs take it: 0 is steady, others within 0.2 to 2 s.
        desktop.cursorFlashTime = milliseconds > 0 ? std::clamp(milliseconds, 200, 2000) : 0;
      }
      blinkRead = true;
    }
  }
  return desktop;
}

DesktopSettings fromPortal(const QMap<QString, QVariantMap>& groups, bool gnomeLike) {
  DesktopSettings desktop;
  if (gnomeLike) {
    const QVariantMap interface = groups.value(QStringLiteral("org.gnome.desktop.interface"));
    if (const QVariant font = unwrapped(interface.value(QStringLiteral("font-name")));
        font.userType() == QMetaType::QString) {
      desktop.reading.font = fontFromPango(font.toString());
    }
    if (const QVariant scale = unwrapped(interface.value(QStringLiteral("text-scaling-factor")));
        scale.userType() == QMetaType::Double && std::isfinite(scale.toDouble()) &&
        scale.toDouble() > 0) {
      desktop.reading.textScale = scale.toDouble();
    }
    const QVariant blinks = unwrapped(interface.value(QStringLiteral("cursor-blink")));
    const QVariant cycle = unwrapped(interface.value(QStringLiteral("cursor-blink-time")));
    if (blinks.userType() == QMetaType::Bool && !blinks.toBool()) {
      desktop.cursorFlashTime = 0;
    } else if (cycle.userType() == QMetaType::Int && cycle.toInt() > 0) {
      desktop.cursorFlashTime = cycle.toInt();
    }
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

using desktop_formats::fromPortal;

QList<QByteArray> currentDesktops() {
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

template <class Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

// The display's XSETTINGS, read on Qt's own X connection (a few round trips), and
// read again when the settings manager changes them or another takes its place:
// the manager's window is watched for its property, and the root window for the
// message that a new manager sends.
class DesktopSettingsReader::XSettingsSource final : public QAbstractNativeEventFilter {
 public:
  XSettingsSource(xcb_connection_t* connection, std::function<void()> changed)
      : _connection(connection),
        _root(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
        _changed(std::move(changed)) {
    // The settings of the display's first screen: programs are shown there on all
    // but the rare X servers that run a screen per monitor.
    const xcb_intern_atom_cookie_t selection = intern("_XSETTINGS_S0");
    const xcb_intern_atom_cookie_t property = intern("_XSETTINGS_SETTINGS");
    const xcb_intern_atom_cookie_t manager = intern("MANAGER");
    _selection = atom(selection);
    _property = atom(property);
    _manager = atom(manager);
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
  }
  XSettingsSource(const XSettingsSource&) = delete;
  XSettingsSource& operator=(const XSettingsSource&) = delete;
  ~XSettingsSource() override {
    if (QCoreApplication* application = QCoreApplication::instance()) {
      application->removeNativeEventFilter(this);
    }
  }

  // The manager's settings now; none where no manager runs.
  std::optional<desktop_formats::XSettings> read() {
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
            xcb_get_property(_connection, 0, _owner, _property, _property, 0, longest / 4),
            nullptr),
        &std::free);
    if (!settings || settings->format != 8 || settings->bytes_after != 0) {
      return std::nullopt;
    }
    return desktop_formats::parseXSettings(
        QByteArrayView(static_cast<const char*>(xcb_get_property_value(settings.get())),
                       xcb_get_property_value_length(settings.get())));
  }

  // Sees every event of Qt's connection; takes none of them away from Qt.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override {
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
      QMetaObject::invokeMethod(QCoreApplication::instance(), _changed, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  xcb_intern_atom_cookie_t intern(std::string_view name) {
    return xcb_intern_atom(_connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
  }
  xcb_atom_t atom(xcb_intern_atom_cookie_t cookie) {
    const XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(_connection, cookie, nullptr),
                                                &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  xcb_connection_t* _connection;
  xcb_window_t _root;
  std::function<void()> _changed;
  xcb_atom_t _selection = XCB_ATOM_NONE;
  xcb_atom_t _property = XCB_ATOM_NONE;
  xcb_atom_t _manager = XCB_ATOM_NONE;
  xcb_window_t _owner = XCB_WINDOW_NONE;
};

// kdeglobals, the user's and the system's, read again whenever one is written.
class DesktopSettingsReader::KdeSource final {
 public:
  explicit KdeSource(std::function<void()> changed)
      : _files(QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation,
                                         QStringLiteral("kdeglobals"))) {
    if (!_files.isEmpty()) {
      _watcher.addPaths(_files);
    }
    QObject::connect(&_watcher, &QFileSystemWatcher::fileChanged, &_watcher,
                     [this, changed = std::move(changed)](const QString& path) {
                       // Written anew and renamed into place, the file is another
                       // one, which the watcher no longer watches.
                       if (QFileInfo::exists(path) && !_watcher.files().contains(path)) {
                         _watcher.addPath(path);
                       }
                       changed();
                     });
  }

  [[nodiscard]] DesktopSettings read() const { return desktop_formats::fromKdeGlobals(_files); }

 private:
  QStringList _files;  // the user's first
  QFileSystemWatcher _watcher;
};

namespace {

// The font of the platform theme that the user named.
DesktopSettings fromNamedTheme() {
  const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  DesktopSettings desktop;
  if (font.pointSizeF() > 0 && !font.family().isEmpty()) {
    desktop.reading.font =
        InterfaceFont{.family = font.family().toStdString(), .points = font.pointSizeF()};
  }
  return desktop;
}

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// How long the first frame waits for a portal that the session bus is starting:
// about twice what it took on a quiet machine (0.7 s).
constexpr std::chrono::milliseconds portalPatience{1500};

}  // namespace

// The desktop's settings portal: asked once for every group wanted, then told of
// each change. Its answer is awaited where it is the session's source; elsewhere it
// is asked only if it already runs, for its contrast setting.
class DesktopSettingsReader::Portal final : public QObject {
  Q_OBJECT

 public:
  Portal(DesktopSettingsReader& reader, bool gnomeLike, bool startIt)
      : _reader(reader), _gnomeLike(gnomeLike), _bus(QDBusConnection::sessionBus()) {
    if (!_bus.isConnected()) {
      return;
    }
    QDBusMessage readAll = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings,
                                                          QStringLiteral("ReadAll"));
    readAll << QStringList{QStringLiteral("org.gnome.desktop.interface"),
                           QStringLiteral("org.gnome.desktop.a11y.interface"),
                           QStringLiteral("org.freedesktop.appearance")};
    readAll.setAutoStartService(startIt);
    _readAll = readAll;
    _asked = _bus.asyncCall(readAll, static_cast<int>(portalPatience.count()));
  }

  // Waits for the first answer, if any is awaited.
  void settle() {
    if (!_asked) {
      return;
    }
    QDBusPendingCall asked = *_asked;
    _asked.reset();
    asked.waitForFinished();
    if (asked.isError() && asked.error().type() == QDBusError::NoReply) {
      // Still starting: its answer, when it comes, is a change.
      _late = std::make_unique<QDBusPendingCallWatcher>(_bus.asyncCall(_readAll), this);
      connect(_late.get(), &QDBusPendingCallWatcher::finished, this, [this] {
        take(*_late);
        _reader.tell();
      });
      return;
    }
    take(asked);
  }

  [[nodiscard]] DesktopSettings settings() const { return fromPortal(_groups, _gnomeLike); }

 private:
  Q_SLOT void settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    _groups[group].insert(key, value.variant());
    _reader.tell();
  }

  void take(const QDBusPendingCall& answer) {
    const QDBusMessage reply = answer.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
      return;
    }
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument >> _groups;
    // Changes from now on; the string-based connect is the only one QtDBus has. It
    // finds the slot's parameter types by name, and knows QDBusVariant's only once
    // the type is registered: without that it refuses the slot and nothing follows.
    qRegisterMetaType<QDBusVariant>();
    _bus.connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QString, QString, QDBusVariant)));
  }

  DesktopSettingsReader& _reader;
  bool _gnomeLike;
  QDBusConnection _bus;
  QDBusMessage _readAll;
  std::optional<QDBusPendingCall> _asked;
  std::unique_ptr<QDBusPendingCallWatcher> _late;
  QMap<QString, QVariantMap> _groups;
};

DesktopSettingsReader::DesktopSettingsReader(QObject* parent) : QObject(parent) {
  const QString platform = QGuiApplication::platformName();
  const bool x11 = platform == QLatin1StringView("xcb");
  const bool wayland = platform.startsWith(QLatin1StringView("wayland"));
  if (!x11 && !wayland) {
    return;  // offscreen, or a framebuffer: no desktop
  }
  const QList<QByteArray> desktops = currentDesktops();
  bool portalIsTheSource = false;
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME")) {
    _own = fromNamedTheme();
  } else if (desktops.contains("KDE")) {
    _kde = std::make_unique<KdeSource>([this] {
      _own = _kde->read();
      tell();
    });
    _own = _kde->read();
  } else if (x11) {
    const auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = native != nullptr ? native->connection() : nullptr) {
      const auto readXSettings = [this] {
        const auto settings = _xsettings->read();
        _own = settings ? desktop_formats::fromXSettings(*settings) : DesktopSettings{};
      };
      _xsettings = std::make_unique<XSettingsSource>(connection, [this, readXSettings] {
        readXSettings();
        tell();
      });
      readXSettings();
    }
  } else {
    portalIsTheSource = gnomeLike(desktops);
  }
  _portal = std::make_unique<Portal>(*this, portalIsTheSource, portalIsTheSource);
}

DesktopSettingsReader::~DesktopSettingsReader() = default;

DesktopSettings DesktopSettingsReader::settings() {
  if (_portal) {
    _portal->settle();
  }
  _told = combined();
  return _told;
}

DesktopSettings DesktopSettingsReader::combined() const {
  DesktopSettings desktop = _own;
  if (_portal) {
    const DesktopSettings portal = _portal->settings();
    if (portal.reading.font) {
      desktop.reading.font = portal.reading.font;
    }
    if (portal.reading.textScale != 1.0) {
      desktop.reading.textScale = portal.reading.textScale;
    }
    if (portal.cursorFlashTime) {
      desktop.cursorFlashTime = portal.cursorFlashTime;
    }
    if (portal.iconTheme) {
      desktop.iconTheme = portal.iconTheme;
    }
    desktop.reading.highContrast = desktop.reading.highContrast || portal.reading.highContrast;
  }
  return desktop;
}

void DesktopSettingsReader::tell() {
  const DesktopSettings now = combined();
  if (now != _told) {
    _told = now;
    emit changed(now);
  }
}

}  // namespace ui::qt

#include "desktop_settings.moc"
