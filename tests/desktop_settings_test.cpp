// The formats that the desktop's reading settings come in, each read from data
// written here as the desktops write it: GNOME's and Qt's font names, the XSETTINGS
// property (in both byte orders, and cut short or malformed as a broken settings
// manager might leave it), kdeglobals files and the settings portal's answer, with
// the values that no desktop gives refused; what every source keeps and tells; and,
// on a display and bus of the test's own, the portal followed from before its first
// answer, and the application's own font and caret following the desktop's.

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main.h"
#include "child_process.h"
#include "ui/qt/desktop/desktop_formats.h"
#include "ui/qt/desktop/desktop_settings.h"
#include "ui/qt/desktop/kde_source.h"
#include "ui/qt/desktop/portal_source.h"
#include "ui/qt/desktop/xsettings_source.h"
#include "ui/qt/host.h"

using ui::InterfaceFont;
using ui::qt::DesktopSettings;
namespace formats = ui::qt::desktop_formats;

Q_DECLARE_METATYPE(std::optional<InterfaceFont>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(DesktopSettings)

class DesktopSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void gnomeFontNames_data();
  void gnomeFontNames();
  void qtFontNames_data();
  void qtFontNames();
  void xsettingsInEitherByteOrder_data();
  void xsettingsInEitherByteOrder();
  void brokenXSettingsAreRefused_data();
  void brokenXSettingsAreRefused();
  void whatXSettingsSay_data();
  void whatXSettingsSay();
  void kdeGlobalsUserBeforeSystem();
  void kdeBlinkRates_data();
  void kdeBlinkRates();
  void aSourceTellsOnlyOfAChange();
  void whatThePortalSays();
  void portalValuesNoOneReadsByAreRefused_data();
  void portalValuesNoOneReadsByAreRefused();
  void portalGnomeGroupsOnlyOnGnomeLikeDesktops();
  void portalChangeWhileAskedIsFollowed_data();
  void portalChangeWhileAskedIsFollowed();
  void theApplicationFollowsTheDesktop();
};

namespace {

// A font as the desktop names it, in points.
std::optional<InterfaceFont> font(const char* family, double points) {
  return InterfaceFont{.family = family, .pixels = ui::pixelsFromPoints(points)};
}
std::optional<InterfaceFont> fontInPixels(const char* family, double pixels) {
  return InterfaceFont{.family = family, .pixels = pixels};
}

// A font read, or none, as one comparable text: "DejaVu Serif 24px".
QString described(const std::optional<InterfaceFont>& font) {
  if (!font) {
    return QStringLiteral("none");
  }
  return QStringLiteral("%1 %2px")
      .arg(QString::fromStdString(font->family))
      .arg(font->pixels, 0, 'g', 17);
}

// The XSETTINGS property as a settings manager writes it.
class XSettingsWriter {
 public:
  explicit XSettingsWriter(bool bigEndian = false) : _bigEndian(bigEndian) {
    _data.append(static_cast<char>(bigEndian ? 1 : 0));
    _data.append(3, '\0');
    card32(7);  // serial
    _countAt = _data.size();
    card32(0);
  }

  XSettingsWriter& integer(const QByteArray& name, std::int32_t value) {
    header(0, name);
    card32(static_cast<std::uint32_t>(value));
    return counted();
  }
  XSettingsWriter& string(const QByteArray& name, const QByteArray& value) {
    header(1, name);
    card32(static_cast<std::uint32_t>(value.size()));
    _data.append(value);
    pad(value.size());
    return counted();
  }
  XSettingsWriter& colour(const QByteArray& name) {
    header(2, name);
    _data.append(8, '\x7f');
    return counted();
  }

  [[nodiscard]] QByteArray bytes() const { return _data; }

 private:
  void header(char type, const QByteArray& name) {
    _data.append(type);
    _data.append('\0');
    card16(static_cast<std::uint16_t>(name.size()));
    _data.append(name);
    pad(name.size());
    card32(1);  // last-change serial
  }
  XSettingsWriter& counted() {
    ++_count;
    QByteArray count(4, '\0');
    if (_bigEndian) {
      qToBigEndian<std::uint32_t>(_count, count.data());
    } else {
      qToLittleEndian<std::uint32_t>(_count, count.data());
    }
    _data.replace(_countAt, 4, count);
    return *this;
  }
  void card16(std::uint16_t value) {
    QByteArray bytes(2, '\0');
    _bigEndian ? qToBigEndian(value, bytes.data()) : qToLittleEndian(value, bytes.data());
    _data.append(bytes);
  }
  void card32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    _bigEndian ? qToBigEndian(value, bytes.data()) : qToLittleEndian(value, bytes.data());
    _data.append(bytes);
  }
  void pad(qsizetype length) { _data.append((4 - length % 4) % 4, '\0'); }

  bool _bigEndian;
  QByteArray _data;
  qsizetype _countAt = 0;
  std::uint32_t _count = 0;
};

QByteArray gnomeLike() {
  return XSettingsWriter()
      .integer("Net/DoubleClickTime", 400)
      .string("Gtk/FontName", "DejaVu Serif 18")
      .colour("Gtk/ColorPalette")
      .integer("Net/CursorBlink", 0)
      .string("Net/ThemeName", "Adwaita")
      .bytes();
}

}  // namespace

// Pango's descriptions: the family (the first of a list), style words between it and
// the size, a size in points or in pixels, variations after it.
void DesktopSettingsTest::gnomeFontNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<std::optional<InterfaceFont>>("expected");
  QTest::newRow("GNOME's own") << "Cantarell 11" << font("Cantarell", 11);
  QTest::newRow("a family of two words") << "DejaVu Serif 18" << font("DejaVu Serif", 18);
  QTest::newRow("style words left out")
      << "DejaVu Serif Semi-Bold Italic Condensed 18" << font("DejaVu Serif", 18);
  QTest::newRow("style words in any case") << "Noto Sans BOLD 10.5" << font("Noto Sans", 10.5);
  QTest::newRow("a list of families") << "Noto Sans,Sans 12" << font("Noto Sans", 12);
  QTest::newRow("pixels") << "Sans 15px" << fontInPixels("Sans", 15);
  QTest::newRow("variations") << "Cantarell 11 @wght=300" << font("Cantarell", 11);
  QTest::newRow("spaces around") << "  Ubuntu   11 " << font("Ubuntu", 11);
  QTest::newRow("no size") << "Cantarell" << std::optional<InterfaceFont>{};
  QTest::newRow("nothing") << "" << std::optional<InterfaceFont>{};
  QTest::newRow("only style words") << "Bold 11" << std::optional<InterfaceFont>{};
  QTest::newRow("no size that is one") << "Sans -2" << std::optional<InterfaceFont>{};
  QTest::newRow("no number") << "Sans nan" << std::optional<InterfaceFont>{};
  // Read by from 4 to 320 px; no other size is taken, nor wraps into one.
  for (const char* name : {"Sans 2147483648px", "Sans 2147483647px", "Sans 4294967310px",
                           "Sans 1e300", "Sans 1e9", "Sans 1e-300", "Sans 321px", "Sans 3.9px"}) {
    QTest::addRow("%s: no size to read by", name) << name << std::optional<InterfaceFont>{};
  }
  QTest::newRow("the largest read by") << "Sans 240" << font("Sans", 240);
  QTest::newRow("the smallest") << "Sans 4px" << fontInPixels("Sans", 4);
}

void DesktopSettingsTest::gnomeFontNames() {
  QFETCH(QString, name);
  QFETCH(std::optional<InterfaceFont>, expected);
  const std::optional<InterfaceFont> read = formats::fontFromPango(name);
  QCOMPARE(described(read), described(expected));
}

void DesktopSettingsTest::qtFontNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<std::optional<InterfaceFont>>("expected");
  QTest::newRow("Plasma 6") << "DejaVu Serif,18,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"
                            << font("DejaVu Serif", 18);
  QTest::newRow("Plasma 5") << "Noto Sans,10,-1,5,50,0,0,0,0,0" << font("Noto Sans", 10);
  QTest::newRow("in pixels") << "Hack,-1,16,5,400,0,0,0,0,0,0,0,0,0,0,1"
                             << fontInPixels("Hack", 16);
  QTest::newRow("nothing") << "" << std::optional<InterfaceFont>{};
  QTest::newRow("no size to read by, in points")
      << "Noto Sans,1e300,-1,5,400,0,0,0,0,0,0,0,0,0,0,1" << std::optional<InterfaceFont>{};
  QTest::newRow("no size to read by, in pixels")
      << "Hack,-1,2147483647,5,400,0,0,0,0,0,0,0,0,0,0,1" << std::optional<InterfaceFont>{};
}

void DesktopSettingsTest::qtFontNames() {
  QFETCH(QString, name);
  QFETCH(std::optional<InterfaceFont>, expected);
  const std::optional<InterfaceFont> read = formats::fontFromQt(name);
  QCOMPARE(described(read), described(expected));
}

void DesktopSettingsTest::xsettingsInEitherByteOrder_data() {
  QTest::addColumn<bool>("bigEndian");
  QTest::newRow("least significant byte first") << false;
  QTest::newRow("most significant byte first") << true;
}

void DesktopSettingsTest::xsettingsInEitherByteOrder() {
  QFETCH(bool, bigEndian);
  const QByteArray data = XSettingsWriter(bigEndian)
                              .string("Gtk/FontName", "Cantarell 11")
                              .integer("Net/CursorBlinkTime", 1200)
                              .integer("Xft/DPI", -1)
                              .colour("Gtk/ColorScheme")
                              .string("Net/ThemeName", "")
                              .bytes();
  const auto settings = formats::parseXSettings(data);
  if (!settings) {
    QFAIL("the property was not read");
  }
  const auto& read = *settings;
  QCOMPARE(read.value("Gtk/FontName").toByteArray(), QByteArray("Cantarell 11"));
  QCOMPARE(read.value("Net/CursorBlinkTime").toInt(), 1200);
  QCOMPARE(read.value("Xft/DPI").toInt(), -1);
  QCOMPARE(read.value("Net/ThemeName").toByteArray(), QByteArray());
  QVERIFY(!read.contains("Gtk/ColorScheme"));
  QCOMPARE(read.size(), 4);
}

// Cut anywhere, or holding what no manager writes, the property gives nothing (and
// reads nothing past its end).
void DesktopSettingsTest::brokenXSettingsAreRefused_data() {
  QTest::addColumn<QByteArray>("data");
  const QByteArray whole = gnomeLike();
  QVERIFY(formats::parseXSettings(whole).has_value());
  for (qsizetype length : {0, 1, 4, 11, 12, 13, 20, 30}) {
    QTest::addRow("cut after %lld bytes", static_cast<long long>(length)) << whole.left(length);
  }
  QTest::newRow("cut in its last setting") << whole.chopped(1);
  QByteArray unknownOrder = whole;
  unknownOrder[0] = 2;
  QTest::newRow("no byte order") << unknownOrder;
  QByteArray unknownType = XSettingsWriter().integer("A", 1).bytes();
  unknownType[12] = 3;
  QTest::newRow("a type of no known length") << unknownType;
  QByteArray moreThanThere = XSettingsWriter().integer("A", 1).bytes();
  qToLittleEndian<std::uint32_t>(0xffffffffU, moreThanThere.data() + 8);
  QTest::newRow("more settings counted than there are") << moreThanThere;
  QByteArray longName = XSettingsWriter().integer("A", 1).bytes();
  qToLittleEndian<std::uint16_t>(0xffffU, longName.data() + 14);
  QTest::newRow("a name longer than the rest") << longName;
  QByteArray longString = XSettingsWriter().string("A", "b").bytes();
  qToLittleEndian<std::uint32_t>(0xfffffff0U, longString.data() + 24);
  QTest::newRow("a string longer than the rest") << longString;
}

void DesktopSettingsTest::brokenXSettingsAreRefused() {
  QFETCH(QByteArray, data);
  QVERIFY(!formats::parseXSettings(data).has_value());
}

void DesktopSettingsTest::whatXSettingsSay_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<std::optional<InterfaceFont>>("font");
  QTest::addColumn<std::optional<int>>("flashTime");
  QTest::addColumn<bool>("highContrast");
  QTest::newRow("GNOME with a large font, no blink")
      << gnomeLike() << font("DejaVu Serif", 18) << std::optional<int>(0) << false;
  QTest::newRow("a slower blink") << XSettingsWriter()
                                         .integer("Net/CursorBlink", 1)
                                         .integer("Net/CursorBlinkTime", 2000)
                                         .bytes()
                                  << std::optional<InterfaceFont>{} << std::optional<int>(2000)
                                  << false;
  QTest::newRow("High Contrast")
      << XSettingsWriter().string("Net/ThemeName", "HighContrast").bytes()
      << std::optional<InterfaceFont>{} << std::optional<int>{} << true;
  QTest::newRow("High Contrast, inverse")
      << XSettingsWriter().string("Net/ThemeName", "HighContrastInverse").bytes()
      << std::optional<InterfaceFont>{} << std::optional<int>{} << true;
  // GNOME's range, 100 to 2500 ms, on XSETTINGS as on every source; none outside it.
  struct Blink {
    int cycle;
    std::optional<int> followed;
  };
  for (const Blink blink :
       {Blink{100, 100}, Blink{2500, 2500}, Blink{2, std::nullopt}, Blink{99, std::nullopt},
        Blink{2501, std::nullopt}, Blink{100000, std::nullopt}}) {
    QTest::addRow("a blink of %d ms", blink.cycle)
        << XSettingsWriter()
               .integer("Net/CursorBlink", 1)
               .integer("Net/CursorBlinkTime", blink.cycle)
               .bytes()
        << std::optional<InterfaceFont>{} << blink.followed << false;
  }
  QTest::newRow("a font that is a number")
      << XSettingsWriter().integer("Gtk/FontName", 18).bytes() << std::optional<InterfaceFont>{}
      << std::optional<int>{} << false;
  QTest::newRow("nothing") << XSettingsWriter().bytes() << std::optional<InterfaceFont>{}
                           << std::optional<int>{} << false;
}

void DesktopSettingsTest::whatXSettingsSay() {
  QFETCH(QByteArray, data);
  QFETCH(std::optional<InterfaceFont>, font);
  QFETCH(std::optional<int>, flashTime);
  QFETCH(bool, highContrast);
  const auto settings = formats::parseXSettings(data);
  if (!settings) {
    QFAIL("the property was not read");
  }
  const DesktopSettings desktop = formats::fromXSettings(*settings);
  QCOMPARE(described(desktop.reading.font), described(font));
  QCOMPARE(desktop.cursorFlashTime, flashTime);
  QCOMPARE(desktop.reading.highContrast, highContrast);
  // On X11 Large Text arrives as the display's resolution, never here.
  QCOMPARE(desktop.reading.textScale, 1.0);
}

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& contents) {
  QString path = dir.filePath(name);
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
    qFatal("cannot write %s", qPrintable(path));
  }
  return path;
}

}  // namespace

// The user's file wins where both say something; the system's fills in the rest.
void DesktopSettingsTest::kdeGlobalsUserBeforeSystem() {
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString user = writeFile(dir, QStringLiteral("home/kdeglobals"),
                                 "[General]\n"
                                 "ColorScheme=BreezeLight\n"
                                 "font=DejaVu Serif,18,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\n");
  const QString system = writeFile(dir, QStringLiteral("etc/kdeglobals"),
                                   "[General]\n"
                                   "font=Noto Sans,10,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\n"
                                   "[KDE]\n"
                                   "CursorBlinkRate=0\n");
  const DesktopSettings desktop = formats::fromKdeGlobals({user, system});
  QCOMPARE(described(desktop.reading.font), QStringLiteral("DejaVu Serif 24px"));
  QCOMPARE(desktop.cursorFlashTime, std::optional<int>(0));
  QCOMPARE(formats::fromKdeGlobals({dir.filePath(QStringLiteral("none"))}), DesktopSettings{});
}

// As Plasma's programs take the rate: 0 is steady, others within 0.2 to 2 s.
void DesktopSettingsTest::kdeBlinkRates_data() {
  QTest::addColumn<QByteArray>("rate");
  QTest::addColumn<std::optional<int>>("flashTime");
  QTest::newRow("steady") << QByteArray("0") << std::optional<int>(0);
  QTest::newRow("as set") << QByteArray("800") << std::optional<int>(800);
  QTest::newRow("too fast") << QByteArray("50") << std::optional<int>(200);
  QTest::newRow("too slow") << QByteArray("100000") << std::optional<int>(2000);
  QTest::newRow("no number") << QByteArray("often") << std::optional<int>{};
}

void DesktopSettingsTest::kdeBlinkRates() {
  QFETCH(QByteArray, rate);
  QFETCH(std::optional<int>, flashTime);
  const QTemporaryDir dir;
  const QString file =
      writeFile(dir, QStringLiteral("kdeglobals"), "[KDE]\nCursorBlinkRate=" + rate + "\n");
  QCOMPARE(formats::fromKdeGlobals({file}).cursorFlashTime, flashTime);
}

namespace {

QMap<QString, QVariantMap> gnomeOnWayland() {
  return {{QStringLiteral("org.gnome.desktop.interface"),
           {{QStringLiteral("font-name"), QStringLiteral("DejaVu Serif 18")},
            {QStringLiteral("text-scaling-factor"), 1.5},
            {QStringLiteral("cursor-blink"), true},
            {QStringLiteral("cursor-blink-time"), 1200},
            {QStringLiteral("icon-theme"), QStringLiteral("Papirus")}}},
          {QStringLiteral("org.gnome.desktop.a11y.interface"),
           {{QStringLiteral("high-contrast"), false}}},
          {QStringLiteral("org.freedesktop.appearance"),
           {{QStringLiteral("color-scheme"), 0U}, {QStringLiteral("contrast"), 0U}}}};
}

}  // namespace

namespace {

// A source that says what it is given, as the others say what they read.
class GivenSource final : public ui::qt::SettingsSource {
 public:
  void give(const DesktopSettings& settings) { keep(settings); }
};

}  // namespace

// What every source shares: what it said last is kept, and only a change is told.
void DesktopSettingsTest::aSourceTellsOnlyOfAChange() {
  GivenSource source;
  int told = 0;
  QObject::connect(&source, &ui::qt::SettingsSource::changed, &source, [&] { ++told; });
  DesktopSettings large;
  large.reading.font = font("DejaVu Serif", 18);
  source.give({});
  QCOMPARE(told, 0);
  source.give(large);
  QCOMPARE(told, 1);
  QVERIFY(source.read() == large);
  source.give(large);
  QCOMPARE(told, 1);
  large.iconTheme = QStringLiteral("Papirus");
  source.give(large);
  QCOMPARE(told, 2);
  QVERIFY(source.read() == large);
}

void DesktopSettingsTest::whatThePortalSays() {
  QMap<QString, QVariantMap> groups = gnomeOnWayland();
  DesktopSettings desktop = formats::fromPortal(groups, true);
  QCOMPARE(described(desktop.reading.font), QStringLiteral("DejaVu Serif 24px"));
  QCOMPARE(desktop.reading.textScale, 1.5);
  QCOMPARE(desktop.cursorFlashTime, std::optional<int>(1200));
  QCOMPARE(desktop.iconTheme, std::optional<QString>(QStringLiteral("Papirus")));
  QVERIFY(!desktop.reading.highContrast);

  groups[QStringLiteral("org.gnome.desktop.interface")][QStringLiteral("cursor-blink")] = false;
  QCOMPARE(formats::fromPortal(groups, true).cursorFlashTime, std::optional<int>(0));
  groups[QStringLiteral("org.gnome.desktop.a11y.interface")][QStringLiteral("high-contrast")] =
      true;
  QVERIFY(formats::fromPortal(groups, true).reading.highContrast);

  // The appearance's contrast, which any desktop's portal may give: 1 is higher.
  QMap<QString, QVariantMap> appearance = {
      {QStringLiteral("org.freedesktop.appearance"), {{QStringLiteral("contrast"), 1U}}}};
  QVERIFY(formats::fromPortal(appearance, false).reading.highContrast);
  appearance[QStringLiteral("org.freedesktop.appearance")][QStringLiteral("contrast")] = 0U;
  QVERIFY(!formats::fromPortal(appearance, false).reading.highContrast);
}

// What the portal gives outside what a person reads by is refused as the other
// sources refuse it, and the rest of what it says stays.
void DesktopSettingsTest::portalValuesNoOneReadsByAreRefused_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<DesktopSettings>("expected");
  DesktopSettings asSet = formats::fromPortal(gnomeOnWayland(), true);
  DesktopSettings unscaled = asSet;
  unscaled.reading.textScale = 1.0;
  for (const double scale : {1e300, 3.5, 0.4}) {
    QTest::addRow("a text scale of %g", scale)
        << QStringLiteral("text-scaling-factor") << QVariant(scale) << unscaled;
  }
  DesktopSettings largest = asSet;
  largest.reading.textScale = 3.0;
  QTest::newRow("GNOME's largest text scale")
      << QStringLiteral("text-scaling-factor") << QVariant(3.0) << largest;
  DesktopSettings qtsCaret = asSet;
  qtsCaret.cursorFlashTime.reset();
  QTest::newRow("a blink of 2 ms")
      << QStringLiteral("cursor-blink-time") << QVariant(2) << qtsCaret;
  DesktopSettings noFont = asSet;
  noFont.reading.font.reset();
  QTest::newRow("a font of 1e300 pt")
      << QStringLiteral("font-name") << QVariant(QStringLiteral("Sans 1e300")) << noFont;
}

void DesktopSettingsTest::portalValuesNoOneReadsByAreRefused() {
  QFETCH(QString, key);
  QFETCH(QVariant, value);
  QFETCH(DesktopSettings, expected);
  QMap<QString, QVariantMap> groups = gnomeOnWayland();
  groups[QStringLiteral("org.gnome.desktop.interface")][key] = value;
  const DesktopSettings desktop = formats::fromPortal(groups, true);
  QCOMPARE(described(desktop.reading.font), described(expected.reading.font));
  QCOMPARE(desktop.reading.textScale, expected.reading.textScale);
  QCOMPARE(desktop.cursorFlashTime, expected.cursorFlashTime);
  QVERIFY(desktop == expected);
}

// GNOME's interface settings mean nothing to a desktop that is not GNOME-like (a
// portal with the GTK back end serves them under sway too), and on X11 the font
// and Large Text arrive otherwise.
void DesktopSettingsTest::portalGnomeGroupsOnlyOnGnomeLikeDesktops() {
  const DesktopSettings desktop = formats::fromPortal(gnomeOnWayland(), false);
  QVERIFY(!desktop.reading.font.has_value());
  QCOMPARE(desktop.reading.textScale, 1.0);
  QVERIFY(!desktop.cursorFlashTime.has_value());
  QVERIFY(!desktop.iconTheme.has_value());
}

namespace {

// A program that the test starts and stops, which may say on a pipe of its own where
// it can be reached (dbus-daemon its address, Xvfb its display's number): "FD" in
// its arguments is the pipe's end.
class Spawned {
 public:
  explicit Spawned(std::vector<QByteArray> arguments) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
      return;
    }
    // A whole argument, or what follows its "=": a path may hold the letters too.
    const auto isPipe = [](const QByteArray& argument) {
      return argument == "FD" || argument.endsWith("=FD");
    };
    const bool tells = std::ranges::any_of(arguments, isPipe);
    for (QByteArray& argument : arguments) {
      if (isPipe(argument)) {
        argument.chop(2);
        argument.append(QByteArray::number(pipe[1]));
      }
    }
    _pid = ::fork();
    if (_pid == 0) {
      ::close(pipe[0]);
      if (!tells) {
        ::close(pipe[1]);
      }
      std::vector<char*> argv;
      argv.reserve(arguments.size() + 1);
      for (QByteArray& argument : arguments) {
        argv.push_back(argument.data());
      }
      argv.push_back(nullptr);
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      ::execvp(argv.front(), argv.data());
      ::_exit(127);
    }
    ::close(pipe[1]);
    // Its one line, within ten seconds.
    std::array<char, 256> buffer{};
    pollfd ready{.fd = pipe[0], .events = POLLIN, .revents = 0};
    while (tells && !_said.contains('\n') && ::poll(&ready, 1, 10000) > 0) {
      const ssize_t n = ::read(pipe[0], buffer.data(), buffer.size());
      if (n <= 0) {
        break;
      }
      _said.append(buffer.data(), n);
    }
    ::close(pipe[0]);
    _said = _said.trimmed();
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  ~Spawned() {
    if (_pid > 0) {
      ::kill(_pid, SIGTERM);
      ::waitpid(_pid, nullptr, 0);
    }
  }

  [[nodiscard]] QByteArray said() const { return _said; }

 private:
  pid_t _pid = -1;
  QByteArray _said;
};

// Every message on the bus at `address`, in the order the bus took them, as
// dbus-monitor writes them down (a header line, then one line for each argument).
class BusLog {
 public:
  BusLog(const QTemporaryDir& dir, const QByteArray& address)
      : _path(dir.filePath(QStringLiteral("bus.log"))),
        _monitor({"sh", "-c", "exec dbus-monitor --address \"$0\" --monitor >\"$1\"", address,
                  _path.toUtf8()}) {
    // A monitor's first words: the bus takes back the name it was given.
    _listening = waitFor([](const QList<QByteArray>& lines) {
      return std::ranges::any_of(
          lines, [](const QByteArray& line) { return line.contains("member=NameLost"); });
    });
  }

  [[nodiscard]] bool listening() const { return _listening; }

  // The lines at which the subscription to the portal's SettingChanged and the
  // first ReadAll were taken; -1 for one that never came.
  struct Order {
    qsizetype subscribed = -1;
    qsizetype asked = -1;
  };
  [[nodiscard]] Order subscriptionAndQuestion() const {
    Order order;
    waitFor([&](const QList<QByteArray>& lines) {
      order = {};
      qsizetype header = -1;
      for (qsizetype at = 0; at < lines.size(); ++at) {
        const QByteArray& line = lines[at];
        if (!line.startsWith(' ')) {
          header = at;
          if (order.asked < 0 && line.startsWith("method call") &&
              line.contains("member=ReadAll")) {
            order.asked = at;
          }
        } else if (order.subscribed < 0 && header >= 0 &&
                   lines[header].contains("member=AddMatch") &&
                   line.contains("member='SettingChanged'")) {
          order.subscribed = header;
        }
      }
      return order.subscribed >= 0 && order.asked >= 0;
    });
    return order;
  }

 private:
  // Reads the log until `done` says so of its lines, for up to five seconds.
  template <typename Done>
  bool waitFor(Done done) const {
    for (int tries = 0; tries < 100; ++tries) {
      QFile file(_path);
      if (file.open(QIODevice::ReadOnly) && done(file.readAll().split('\n'))) {
        return true;
      }
      QThread::msleep(50);
    }
    return false;
  }

  QString _path;
  Spawned _monitor;
  bool _listening = false;
};

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

// The settings portal, in a process of its own so that it answers while the
// reader waits: the user turns on higher contrast just after the reader has first
// asked, so that the change is sent before the answer, which still says the
// contrast that was. The first answer may take `firstAnswerAfter` ms, as a
// portal's that is still starting does. Each answer is told on `answers`.
class ChangingPortal final : public QDBusVirtualObject {
 public:
  ChangingPortal(int firstAnswerAfter, int answers)
      : _firstAnswerAfter(firstAnswerAfter), _answers(answers) {}

  [[nodiscard]] QString introspect(const QString& /*path*/) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1StringView("ReadAll")) {
      return false;
    }
    if (_asked++ == 0) {
      QDBusMessage change =
          QDBusMessage::createSignal(portalPath, portalSettings, QStringLiteral("SettingChanged"));
      change << appearance << QStringLiteral("contrast") << QVariant::fromValue(QDBusVariant(1U));
      connection.send(change);
      QThread::msleep(static_cast<unsigned long>(_firstAnswerAfter));
    }
    const QMap<QString, QVariantMap> before{{appearance, {{QStringLiteral("contrast"), 0U}}}};
    connection.send(message.createReply(QVariant::fromValue(before)));
    connection.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    // The answer has left: the bus answered a call sent after it.
    return ::write(_answers, "a", 1) == 1;
  }

 private:
  int _firstAnswerAfter;
  int _answers;
  int _asked = 0;
};

// That portal on the bus at `address`, in a child process; gone with this.
class PortalProcess {
 public:
  PortalProcess(const QByteArray& address, int firstAnswerAfter, int answers) {
    std::array<int, 2> ready{};
    if (::pipe(ready.data()) != 0) {
      return;
    }
    _pid = ::fork();
    if (_pid == 0) {
      ::close(ready[0]);
      qputenv("DBUS_SESSION_BUS_ADDRESS", address);
      int argc = 1;
      std::array<char, 8> name{"portal"};
      std::array<char*, 2> argv{name.data(), nullptr};
      const QCoreApplication application(argc, argv.data());
      qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
      ChangingPortal portal(firstAnswerAfter, answers);
      QDBusConnection bus = QDBusConnection::sessionBus();
      if (bus.registerVirtualObject(portalPath, &portal) &&
          bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")) &&
          ::write(ready[1], "r", 1) == 1) {
        QCoreApplication::exec();
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    pollfd poll{.fd = ready[0], .events = POLLIN, .revents = 0};
    char said = 0;
    _ready = ::poll(&poll, 1, 10000) > 0 && ::read(ready[0], &said, 1) == 1;
    ::close(ready[0]);
  }
  PortalProcess(const PortalProcess&) = delete;
  PortalProcess& operator=(const PortalProcess&) = delete;
  ~PortalProcess() {
    if (_pid > 0) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, nullptr, 0);
    }
  }

  [[nodiscard]] bool ready() const { return _ready; }

 private:
  pid_t _pid = -1;
  bool _ready = false;
};

}  // namespace

// A setting changed between the reader's question and the portal's answer is
// followed, and the answer, older than the change, does not undo it: an answer that
// comes while the reader waits, and one that comes after it gave up waiting (and
// asked again). The reader subscribed to the changes before it asked, as the bus
// took them. On X11 under GNOME, where the portal gives the contrast.
void DesktopSettingsTest::portalChangeWhileAskedIsFollowed_data() {
  QTest::addColumn<int>("firstAnswerAfter");
  QTest::addColumn<int>("answers");
  QTest::newRow("answered at once") << 0 << 1;
  QTest::newRow("answered after the reader stopped waiting") << 2000 << 2;
}

void DesktopSettingsTest::portalChangeWhileAskedIsFollowed() {
  QFETCH(int, firstAnswerAfter);
  QFETCH(int, answers);
  for (const char* program : {"dbus-daemon", "dbus-monitor", "Xvfb"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
      QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program))));
    }
  }
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  // A bus that starts no services: the portal is the test's.
  const QString config =
      writeFile(dir, QStringLiteral("bus.conf"),
                "<busconfig><type>session</type><listen>unix:tmpdir=" + dir.path().toUtf8() +
                    "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                    "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>");
  const Spawned bus(
      {"dbus-daemon", "--config-file=" + config.toUtf8(), "--nofork", "--print-address=FD"});
  const Spawned display(
      {"Xvfb", "-displayfd", "FD", "-nolisten", "tcp", "-noreset", "-screen", "0", "320x240x24"});
  QVERIFY2(!bus.said().isEmpty(), "dbus-daemon did not start");
  QVERIFY2(!display.said().isEmpty(), "Xvfb did not start");
  const BusLog log(dir, bus.said());
  QVERIFY2(log.listening(), "dbus-monitor did not start");

  std::array<int, 2> answered{};
  QVERIFY(::pipe(answered.data()) == 0);
  const PortalProcess portal(bus.said(), firstAnswerAfter, answered[1]);
  ::close(answered[1]);
  QVERIFY2(portal.ready(), "the portal could not be put on the bus");

  // The reader in a program of its own too (this one, started anew), on that bus and
  // display: nothing of the portal's, nor of what the other tests did, is in it.
  const ChildEnd end = runInChild([&] {
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.said());
    qputenv("DISPLAY", ":" + display.said());
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    qputenv("CORVALE_PORTAL_ANSWERS", QByteArray::number(answers));
    qputenv("CORVALE_PORTAL_ANSWERS_FD", QByteArray::number(answered[0]));
    ::execl("/proc/self/exe", "desktop_settings_test", nullptr);
  });
  ::close(answered[0]);
  QVERIFY2(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, qPrintable(end.describe()));
  // The bus takes a subscription sent just after the question before the portal
  // can answer, so only the order in which the bus was given them tells.
  const BusLog::Order order = log.subscriptionAndQuestion();
  QVERIFY2(order.subscribed >= 0, "the reader never subscribed to SettingChanged");
  QVERIFY2(order.asked >= 0, "the reader never sent ReadAll");
  QVERIFY2(order.subscribed < order.asked,
           "the reader asked the portal before it subscribed to its changes");
}

// Where the desktop names its font and turns the caret's blink off, Qt's own texts
// (the tooltip, the field's context menu) take that font at the size the page's
// text is read at, and the caret stays steady: the host on X11, with GNOME's
// settings daemon serving them as XSETTINGS.
void DesktopSettingsTest::theApplicationFollowsTheDesktop() {
  for (const char* program : {"xsettingsd", "Xvfb"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
      QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(program))));
    }
  }
  const QTemporaryDir dir;
  QVERIFY(dir.isValid());
  const QString config = writeFile(dir, QStringLiteral("xsettingsd.conf"),
                                   "Gtk/FontName \"DejaVu Serif 18\"\nNet/CursorBlink 0\n");
  const Spawned display(
      {"Xvfb", "-displayfd", "FD", "-nolisten", "tcp", "-noreset", "-screen", "0", "640x480x24"});
  QVERIFY2(!display.said().isEmpty(), "Xvfb did not start");
  const Spawned daemon(
      {"env", "DISPLAY=:" + display.said(), "xsettingsd", "--config", config.toUtf8()});
  const ChildEnd end = runInChild([&] {
    qputenv("DISPLAY", ":" + display.said());
    qputenv("CORVALE_FOLLOW_THE_DESKTOP", "1");
    ::execl("/proc/self/exe", "desktop_settings_test", nullptr);
  });
  QVERIFY2(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0, qPrintable(end.describe()));
}

namespace {

// The program for theApplicationFollowsTheDesktop: the host, with the page, on X11
// under GNOME, with no session bus. The settings daemon may come after the first
// frame, and is followed then.
int followTheDesktop() {
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  qunsetenv("QT_QPA_PLATFORMTHEME");
  QGuiApplication::setDesktopSettingsAware(false);
  int argc = 1;
  std::array<char, 5> name{"host"};
  std::array<char*, 2> argv{name.data(), nullptr};
  ui::qt::Host host(argc, argv.data());
  host.start(app::MyApp{});
  const auto followed = [] {
    const QFontInfo tooltip(QApplication::font("QTipLabel"));
    return tooltip.family() == QLatin1StringView("DejaVu Serif") && tooltip.pixelSize() == 24 &&
           QGuiApplication::styleHints()->cursorFlashTime() == 0;
  };
  if (!QTest::qWaitFor(followed, 5000)) {
    const QFontInfo tooltip(QApplication::font("QTipLabel"));
    std::fprintf(stderr, "Qt's tooltip is in %s at %d px, the caret's cycle %d ms\n",
                 qPrintable(tooltip.family()), tooltip.pixelSize(),
                 QGuiApplication::styleHints()->cursorFlashTime());
    return 1;
  }
  return 0;
}

// The reader's program for portalChangeWhileAskedIsFollowed: the settings at first,
// and then as they are once the portal has given every answer it is to give. Fails
// if the contrast changed while the portal was asked is not followed.
int followTheChangingPortal() {
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  qunsetenv("QT_QPA_PLATFORMTHEME");
  const int answers = qEnvironmentVariableIntValue("CORVALE_PORTAL_ANSWERS");
  const int answered = qEnvironmentVariableIntValue("CORVALE_PORTAL_ANSWERS_FD");
  QGuiApplication::setDesktopSettingsAware(false);
  int argc = 1;
  std::array<char, 8> name{"reader"};
  std::array<char*, 2> argv{name.data(), nullptr};
  const QGuiApplication application(argc, argv.data());
  ui::qt::DesktopSettingsReader reader;
  bool highContrast = false;
  QObject::connect(&reader, &ui::qt::SettingsSource::changed, &reader,
                   [&] { highContrast = reader.read().reading.highContrast; });
  highContrast = reader.waitForSettings().reading.highContrast;
  // Every answer taken, and nothing later takes the change back.
  int told = 0;
  (void)QTest::qWaitFor(
      [&] {
        pollfd poll{.fd = answered, .events = POLLIN, .revents = 0};
        char answer = 0;
        while (::poll(&poll, 1, 0) > 0 && ::read(answered, &answer, 1) == 1) {
          ++told;
        }
        return told >= answers;
      },
      5000);
  QTest::qWait(200);
  if (!highContrast) {
    std::fputs("the contrast changed while the portal was asked is not followed\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("CORVALE_PORTAL_ANSWERS")) {
    return followTheChangingPortal();
  }
  if (qEnvironmentVariableIsSet("CORVALE_FOLLOW_THE_DESKTOP")) {
    return followTheDesktop();
  }
  DesktopSettingsTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "desktop_settings_test.moc"
