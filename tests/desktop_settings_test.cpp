// The formats that the desktop's reading settings come in, each read from data
// written here as the desktops write it: GNOME's and Qt's font names, the XSETTINGS
// property (in both byte orders, and cut short or malformed as a broken settings
// manager might leave it), kdeglobals files and the settings portal's answer.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdint>
#include <optional>

#include "ui/qt/desktop/desktop_settings.h"

using ui::InterfaceFont;
using ui::qt::DesktopSettings;
namespace formats = ui::qt::desktop_formats;

Q_DECLARE_METATYPE(std::optional<InterfaceFont>)
Q_DECLARE_METATYPE(std::optional<int>)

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
  void whatThePortalSays();
  void portalGnomeGroupsOnlyOnGnomeLikeDesktops();
};

namespace {

std::optional<InterfaceFont> font(const char* family, double points) {
  return InterfaceFont{.family = family, .points = points};
}

// A font read, or none, as one comparable text: "DejaVu Serif 18pt".
QString described(const std::optional<InterfaceFont>& font) {
  if (!font) {
    return QStringLiteral("none");
  }
  return QStringLiteral("%1 %2pt")
      .arg(QString::fromStdString(font->family))
      .arg(font->points, 0, 'g', 17);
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
  QTest::newRow("pixels") << "Sans 15px" << font("Sans", 11.25);
  QTest::newRow("variations") << "Cantarell 11 @wght=300" << font("Cantarell", 11);
  QTest::newRow("spaces around") << "  Ubuntu   11 " << font("Ubuntu", 11);
  QTest::newRow("no size") << "Cantarell" << std::optional<InterfaceFont>{};
  QTest::newRow("nothing") << "" << std::optional<InterfaceFont>{};
  QTest::newRow("only style words") << "Bold 11" << std::optional<InterfaceFont>{};
  QTest::newRow("no size that is one") << "Sans -2" << std::optional<InterfaceFont>{};
  QTest::newRow("no number") << "Sans nan" << std::optional<InterfaceFont>{};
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
  QTest::newRow("in pixels") << "Hack,-1,16,5,400,0,0,0,0,0,0,0,0,0,0,1" << font("Hack", 12);
  QTest::newRow("nothing") << "" << std::optional<InterfaceFont>{};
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
  QCOMPARE(described(desktop.reading.font), QStringLiteral("DejaVu Serif 18pt"));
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

void DesktopSettingsTest::whatThePortalSays() {
  QMap<QString, QVariantMap> groups = gnomeOnWayland();
  DesktopSettings desktop = formats::fromPortal(groups, true);
  QCOMPARE(described(desktop.reading.font), QStringLiteral("DejaVu Serif 18pt"));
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

QTEST_APPLESS_MAIN(DesktopSettingsTest)
#include "desktop_settings_test.moc"
