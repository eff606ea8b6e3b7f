// The theme against WCAG 2.2 AA: every pair of colours that the page draws, for
// families from light to deep, and the contrast formula itself.

#include <QTest>
#include <algorithm>
#include <array>
#include <vector>

#include "ui/theme.h"

Q_DECLARE_METATYPE(ui::ColourFamily)

class ThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void contrastRatioMatchesKnownValues_data();
  void contrastRatioMatchesKnownValues();
  void everyDrawnPairMeetsItsMinimum_data();
  void everyDrawnPairMeetsItsMinimum();
  void primaryKeepsTheFamilysLook_data();
  void primaryKeepsTheFamilysLook();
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

double neededFor(const ui::TextStyle& style) {
  const bool bold = style.weight >= ui::FontWeight::bold;
  const bool large = std::ranges::any_of(wcagLargeText, [&](const LargeText& row) {
    return style.pixelSize >= row.fromPixels && (bold || !row.boldOnly);
  });
  return large ? 3.0 : 4.5;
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
    const ui::Theme theme = ui::Theme::fromPrimaryFamily(named.family);
    const auto row = [&](const char* what, ui::Colour foreground, ui::Colour background,
                         double needed) {
      QTest::addRow("%s: %s", named.name, what) << foreground.rgb << background.rgb << needed;
    };
    row("top bar title on the bar", theme.text.topBarTitle.colour, theme.primary,
        neededFor(theme.text.topBarTitle));
    row("body text on the surface", theme.text.body.colour, theme.surface,
        neededFor(theme.text.body));
    row("headline on the surface", theme.text.mediumHeadline.colour, theme.surface,
        neededFor(theme.text.mediumHeadline));
    row("hint on the field", theme.hint, theme.surface, neededFor(theme.text.body));
    row("selected text on the selection", theme.onSelection, theme.selection,
        neededFor(theme.text.body));
    row("field outline against the surface", theme.outline, theme.surface, 3.0);
    const std::array<DiscState, 3> states{{{"at rest", theme.primary},
                                           {"hovered", theme.primaryHover},
                                           {"pressed", theme.primaryPressed}}};
    for (const auto& [state, disc] : states) {
      const QByteArray icon = QByteArray("add icon on the disc, ") + state;
      const QByteArray edge = QByteArray("button's edge against the surface, ") + state;
      row(icon.constData(), theme.onPrimary, disc, 3.0);
      row(edge.constData(), theme.actionButtonBoundary.value_or(disc), theme.surface, 3.0);
    }
    row("focus indicator where the surface showed", theme.focusIndicator, theme.surface, 3.0);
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
  // Hover and pressed are other shades of the same family, each its own.
  const auto& shades = family.shades;
  QVERIFY(std::ranges::find(shades, theme.primaryHover) != shades.end());
  QVERIFY(std::ranges::find(shades, theme.primaryPressed) != shades.end());
  QVERIFY(theme.primaryHover != theme.primary);
  QVERIFY(theme.primaryPressed != theme.primary);
  QVERIFY(theme.primaryPressed != theme.primaryHover);
}

QTEST_APPLESS_MAIN(ThemeTest)
#include "theme_test.moc"
