// The theme against WCAG 2.2: every pair of colours that the page draws, for
// families from light to deep, at AA and, with high contrast asked for, at AAA, at
// every text size the user's reading settings can give; the sizes those settings
// give; and the contrast formula itself.

#include <QTest>
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "ui/theme.h"

Q_DECLARE_METATYPE(ui::ColourFamily)
Q_DECLARE_METATYPE(ui::ReadingSettings)

class ThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void contrastRatioMatchesKnownValues_data();
  void contrastRatioMatchesKnownValues();
  void everyDrawnPairMeetsItsMinimum_data();
  void everyDrawnPairMeetsItsMinimum();
  void primaryKeepsTheFamilysLook_data();
  void primaryKeepsTheFamilysLook();
  void textFollowsTheReadingSettings_data();
  void textFollowsTheReadingSettings();
  void nothingSetLeavesTheThemeAsDesigned();
  void highContrastStaysInTheFamily_data();
  void highContrastStaysInTheFamily();
};

namespace {

struct DiscState {
  const char* name;
  ui::Colour disc;
};

struct NamedFamily {
  const char* name;
  ui::ColourFamily family;
};

// Deep enough for a white title on its 500.
ui::ColourFamily indigo() {
  return ui::ColourFamily{{ui::Colour{0xe8eaf6}, ui::Colour{0xc5cae9}, ui::Colour{0x9fa8da},
                           ui::Colour{0x7986cb}, ui::Colour{0x5c6bc0}, ui::Colour{0x3f51b5},
                           ui::Colour{0x3949ab}, ui::Colour{0x303f9f}, ui::Colour{0x283593},
                           ui::Colour{0x1a237e}}};
}

// Mid-tones where neither white nor near-black reaches 4.5:1: only black will do.
ui::ColourFamily awkwardGreys() {
  return ui::ColourFamily{{ui::Colour{0xf5f5f5}, ui::Colour{0xe0e0e0}, ui::Colour{0xc0c0c0},
                           ui::Colour{0xa0a0a0}, ui::Colour{0x8a8a8a}, ui::Colour{0x7f7f7f},
                           ui::Colour{0x7c7c7c}, ui::Colour{0x7a7a7a}, ui::Colour{0x505050},
                           ui::Colour{0x303030}}};
}

std::vector<NamedFamily> families() {
  return {{"blue", ui::ColourFamily::blue()},
          {"yellow", ui::ColourFamily::yellow()},
          {"teal", ui::ColourFamily::teal()},
          {"indigo", indigo()},
          {"awkward greys", awkwardGreys()}};
}

// WCAG's large text, in its published figures: 18 pt at any weight, or 14 pt bold,
// at 4/3 px to the point. Large text needs 3:1, other text 4.5:1.
struct LargeText {
  double fromPixels;
  bool boldOnly;
};
constexpr std::array<LargeText, 2> wcagLargeText{{
    {.fromPixels = 24.0, .boldOnly = false},  // 18 pt
    {.fromPixels = 18.66, .boldOnly = true},  // 14 pt bold
}};

// WCAG 2.2's minimum ratios: AA (1.4.3, 1.4.11) and, for high contrast, AAA (1.4.6),
// with graphics held to 4.5:1 there too.
struct Level {
  const char* name;
  double text;
  double largeText;
  double graphics;
};
constexpr Level levelAA{.name = "AA", .text = 4.5, .largeText = 3.0, .graphics = 3.0};
constexpr Level levelAAA{.name = "AAA", .text = 7.0, .largeText = 4.5, .graphics = 4.5};

double neededFor(const ui::TextStyle& style, const Level& level = levelAA) {
  const bool bold = style.weight >= ui::FontWeight::bold;
  const bool large = std::ranges::any_of(wcagLargeText, [&](const LargeText& row) {
    return style.pixelSize >= row.fromPixels && (bold || !row.boldOnly);
  });
  return large ? level.largeText : level.text;
}

ui::ReadingSettings fontInPixels(const char* family, double pixels) {
  return ui::ReadingSettings{.font = ui::InterfaceFont{.family = family, .pixels = pixels}};
}
ui::ReadingSettings font(const char* family, double points) {
  return fontInPixels(family, ui::pixelsFromPoints(points));
}

// What a user may set: nothing, a small or a large interface font, Large Text,
// high contrast, and high contrast with large text.
struct NamedReading {
  const char* name;
  ui::ReadingSettings reading;
};
std::vector<NamedReading> readings() {
  ui::ReadingSettings highAndLarge = font("DejaVu Serif", 18);
  highAndLarge.highContrast = true;
  return {{"as designed", {}},
          {"8 pt", font("DejaVu Sans", 8)},
          {"18 pt", font("DejaVu Serif", 18)},
          {"Large Text", ui::ReadingSettings{.textScale = 1.5}},
          {"high contrast", ui::ReadingSettings{.highContrast = true}},
          {"high contrast, 18 pt", highAndLarge}};
}

// Hover and pressed are other shades of the primary's family, each its own: what is
// wrong with them, or nothing.
QString statesOutOfFamily(const ui::Theme& theme, const ui::ColourFamily& family) {
  const auto inFamily = [&family](const ui::Colour& colour) {
    return std::ranges::find(family.shades, colour) != family.shades.end();
  };
  if (!inFamily(theme.primaryHover) || !inFamily(theme.primaryPressed)) {
    return QStringLiteral("a state outside the family");
  }
  if (theme.primaryHover == theme.primary || theme.primaryPressed == theme.primary ||
      theme.primaryPressed == theme.primaryHover) {
    return QStringLiteral("two states of one shade");
  }
  return {};
}

}  // namespace

void ThemeTest::contrastRatioMatchesKnownValues_data() {
  QTest::addColumn<uint>("first");
  QTest::addColumn<uint>("second");
  QTest::addColumn<double>("expected");
  QTest::newRow("black on white") << 0x000000U << 0xffffffU << 21.0;
  QTest::newRow("white on black") << 0xffffffU << 0x000000U << 21.0;
  QTest::newRow("#777 on white") << 0x777777U << 0xffffffU << 4.48;
  QTest::newRow("white on #777") << 0xffffffU << 0x777777U << 4.48;
  QTest::newRow("white on blue 500") << 0xffffffU << 0x2196f3U << 3.12;
  QTest::newRow("the same colour") << 0x2196f3U << 0x2196f3U << 1.0;
}

void ThemeTest::contrastRatioMatchesKnownValues() {
  QFETCH(uint, first);
  QFETCH(uint, second);
  QFETCH(double, expected);
  const double ratio = ui::contrastRatio(ui::Colour{first}, ui::Colour{second});
  QVERIFY2(qAbs(ratio - expected) < 0.01, qPrintable(QString::number(ratio)));
}

// What the page draws on what, and the ratio each needs. The action button's edge is
// its boundary ring where the theme gives one, else the disc itself; the focus
// indicator is drawn where the surface showed (see ui/theme.h).
void ThemeTest::everyDrawnPairMeetsItsMinimum_data() {
  QTest::addColumn<uint>("foreground");
  QTest::addColumn<uint>("background");
  QTest::addColumn<double>("needed");
  for (const NamedFamily& named : families()) {
    for (const NamedReading& user : readings()) {
      const ui::Theme theme = ui::Theme::fromPrimaryFamily(named.family).forReading(user.reading);
      const Level& level = user.reading.highContrast ? levelAAA : levelAA;
      const auto row = [&](const char* what, ui::Colour foreground, ui::Colour background,
                           double needed) {
        QTest::addRow("%s, %s, %s: %s", named.name, user.name, level.name, what)
            << foreground.rgb << background.rgb << needed;
      };
      row("top bar title on the bar", theme.text.topBarTitle.colour, theme.primary,
          neededFor(theme.text.topBarTitle, level));
      row("body text on the surface", theme.text.body.colour, theme.surface,
          neededFor(theme.text.body, level));
      row("headline on the surface", theme.text.mediumHeadline.colour, theme.surface,
          neededFor(theme.text.mediumHeadline, level));
      row("hint on the field", theme.hint, theme.surface, neededFor(theme.text.body, level));
      row("selected text on the selection", theme.onSelection, theme.selection,
          neededFor(theme.text.body, level));
      row("field outline against the surface", theme.outline, theme.surface, level.graphics);
      const std::array<DiscState, 3> states{{{"at rest", theme.primary},
                                             {"hovered", theme.primaryHover},
                                             {"pressed", theme.primaryPressed}}};
      for (const auto& [state, disc] : states) {
        const QByteArray icon = QByteArray("add icon on the disc, ") + state;
        const QByteArray edge = QByteArray("button's edge against the surface, ") + state;
        row(icon.constData(), theme.onPrimary, disc, level.graphics);
        row(edge.constData(), theme.actionButtonBoundary.value_or(disc), theme.surface,
            level.graphics);
      }
      row("focus indicator where the surface showed", theme.focusIndicator, theme.surface,
          level.graphics);
    }
  }
}

void ThemeTest::everyDrawnPairMeetsItsMinimum() {
  QFETCH(uint, foreground);
  QFETCH(uint, background);
  QFETCH(double, needed);
  const double ratio = ui::contrastRatio(ui::Colour{foreground}, ui::Colour{background});
  QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("#%1 on #%2: %3:1, needs %4:1")
                                           .arg(foreground, 6, 16, QLatin1Char('0'))
                                           .arg(background, 6, 16, QLatin1Char('0'))
                                           .arg(ratio, 0, 'f', 2)
                                           .arg(needed)));
}

// Contrast alone would be met by a black bar everywhere: the bar must stay the family's
// own mid-tone, with white content wherever white can reach 4.5:1 on one, and the button
// must show hover and press as shades of it.
void ThemeTest::primaryKeepsTheFamilysLook_data() {
  QTest::addColumn<ui::ColourFamily>("family");
  QTest::addColumn<int>("shade");
  QTest::addColumn<uint>("onPrimary");
  QTest::addColumn<bool>("ringed");
  QTest::newRow("blue: 700, white") << ui::ColourFamily::blue() << 700 << 0xffffffU << false;
  QTest::newRow("teal: 700, white") << ui::ColourFamily::teal() << 700 << 0xffffffU << false;
  QTest::newRow("indigo: 500, white") << indigo() << 500 << 0xffffffU << false;
  QTest::newRow("yellow: 500, near-black, ringed")
      << ui::ColourFamily::yellow() << 500 << 0x1c1b1fU << true;
  QTest::newRow("awkward greys: 500, black") << awkwardGreys() << 500 << 0x000000U << false;
}

void ThemeTest::primaryKeepsTheFamilysLook() {
  QFETCH(ui::ColourFamily, family);
  QFETCH(int, shade);
  QFETCH(uint, onPrimary);
  QFETCH(bool, ringed);
  const ui::Theme theme = ui::Theme::fromPrimaryFamily(family);
  QCOMPARE(theme.primary, family.shade(shade));
  QCOMPARE(theme.onPrimary.rgb, onPrimary);
  QCOMPARE(theme.text.topBarTitle.colour, theme.onPrimary);
  QCOMPARE(theme.actionButtonBoundary.has_value(), ringed);
  QCOMPARE(statesOutOfFamily(theme, family), QString());
}

// The body takes the desktop's font at its size (4/3 px to the point at 96 px to the
// inch), times Large Text; the title and the headline keep their proportion to the
// body as designed (20 and 28 to 14), rounded to whole pixels; all take its face.
void ThemeTest::textFollowsTheReadingSettings_data() {
  QTest::addColumn<ui::ReadingSettings>("reading");
  QTest::addColumn<int>("body");
  QTest::addColumn<int>("title");
  QTest::addColumn<int>("headline");
  QTest::addColumn<QString>("family");
  QTest::newRow("nothing set") << ui::ReadingSettings{} << 14 << 20 << 28 << "";
  QTest::newRow("DejaVu Serif 18: 24 px")
      << font("DejaVu Serif", 18) << 24 << 34 << 48 << "DejaVu Serif";
  QTest::newRow("Cantarell 11: 14.67 px") << font("Cantarell", 11) << 15 << 21 << 30 << "Cantarell";
  QTest::newRow("Sans 9: 12 px") << font("Sans", 9) << 12 << 17 << 24 << "Sans";
  QTest::newRow("Large Text alone")
      << ui::ReadingSettings{.textScale = 1.5} << 21 << 30 << 42 << "";
  ui::ReadingSettings largeEleven = font("Cantarell", 11);
  largeEleven.textScale = 1.5;
  QTest::newRow("Cantarell 11, Large Text: 22 px") << largeEleven << 22 << 31 << 44 << "Cantarell";
  QTest::newRow("a font of no size") << font("Sans", 0) << 14 << 20 << 28 << "";
  QTest::newRow("a font of a size that is no number")
      << font("Sans", std::numeric_limits<double>::quiet_NaN()) << 14 << 20 << 28 << "";
  // Sizes and scales that no one reads by leave the page's own, and none wraps:
  // from 4 to 320 px, and GNOME's Large Text from 0.5 to 3.
  for (const double pixels :
       {2147483648.0, 2147483647.0, 4294967310.0, ui::pixelsFromPoints(1e300),
        ui::pixelsFromPoints(1e9), ui::pixelsFromPoints(1e-300), 321.0, 3.9}) {
    QTest::addRow("Sans %.10gpx: no size to read by", pixels)
        << fontInPixels("Sans", pixels) << 14 << 20 << 28 << "";
  }
  QTest::newRow("the largest read by, 320 px")
      << fontInPixels("Sans", 320) << 320 << 457 << 640 << "Sans";
  QTest::newRow("the smallest, 4 px") << fontInPixels("Sans", 4) << 4 << 6 << 8 << "Sans";
  for (const double scale : {1e300, 3.5, 0.4}) {
    QTest::addRow("a text scale of %g: none to read by", scale)
        << ui::ReadingSettings{.textScale = scale} << 14 << 20 << 28 << "";
  }
  QTest::newRow("GNOME's largest text scale, 3")
      << ui::ReadingSettings{.textScale = 3} << 42 << 60 << 84 << "";
  QTest::newRow("its smallest, 0.5")
      << ui::ReadingSettings{.textScale = 0.5} << 7 << 10 << 14 << "";
  ui::ReadingSettings largest = fontInPixels("Sans", 320);
  largest.textScale = 3;
  QTest::newRow("the largest font at the largest scale")
      << largest << 960 << 1371 << 1920 << "Sans";
}

void ThemeTest::textFollowsTheReadingSettings() {
  QFETCH(ui::ReadingSettings, reading);
  QFETCH(int, body);
  QFETCH(int, title);
  QFETCH(int, headline);
  QFETCH(QString, family);
  const ui::Theme designed = ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue());
  const ui::Theme theme = designed.forReading(reading);
  QCOMPARE(theme.text.body.pixelSize, body);
  QCOMPARE(theme.text.topBarTitle.pixelSize, title);
  QCOMPARE(theme.text.mediumHeadline.pixelSize, headline);
  for (const ui::TextStyle* style :
       {&theme.text.body, &theme.text.topBarTitle, &theme.text.mediumHeadline}) {
    QCOMPARE(QString::fromStdString(style->family), family);
  }
  // The weights stay as designed, and so do the colours: text only grows or shrinks.
  QCOMPARE(theme.text.body.weight, designed.text.body.weight);
  QCOMPARE(theme.text.topBarTitle.weight, designed.text.topBarTitle.weight);
  QCOMPARE(theme.text.mediumHeadline.weight, designed.text.mediumHeadline.weight);
  QCOMPARE(theme.primary, designed.primary);
  QCOMPARE(theme.hint, designed.hint);
}

void ThemeTest::nothingSetLeavesTheThemeAsDesigned() {
  for (const NamedFamily& named : families()) {
    const ui::Theme designed = ui::Theme::fromPrimaryFamily(named.family);
    QVERIFY2(designed.forReading({}) == designed, named.name);
  }
}

// High contrast darkens within the same family, never into another hue: the bar is
// the family's first shade from 500 on which white reaches 7:1, the button's other
// states are shades of the family too, each its own.
void ThemeTest::highContrastStaysInTheFamily_data() {
  QTest::addColumn<ui::ColourFamily>("family");
  QTest::addColumn<int>("shade");
  QTest::addColumn<uint>("onPrimary");
  QTest::newRow("blue: 900, white") << ui::ColourFamily::blue() << 900 << 0xffffffU;
  QTest::newRow("indigo: 600, white") << indigo() << 600 << 0xffffffU;
  QTest::newRow("teal: 900, white") << ui::ColourFamily::teal() << 900 << 0xffffffU;
  QTest::newRow("yellow: 500, near-black") << ui::ColourFamily::yellow() << 500 << 0x1c1b1fU;
}

void ThemeTest::highContrastStaysInTheFamily() {
  QFETCH(ui::ColourFamily, family);
  QFETCH(int, shade);
  QFETCH(uint, onPrimary);
  const ui::Theme theme =
      ui::Theme::fromPrimaryFamily(family).forReading(ui::ReadingSettings{.highContrast = true});
  QCOMPARE(theme.primary, family.shade(shade));
  QCOMPARE(theme.onPrimary.rgb, onPrimary);
  QCOMPARE(statesOutOfFamily(theme, family), QString());
  // The hint stays lighter than typed text, so that it still reads as a hint.
  QVERIFY(theme.hint.luminance() > theme.onSurface.luminance());
}

QTEST_APPLESS_MAIN(ThemeTest)
#include "theme_test.moc"
