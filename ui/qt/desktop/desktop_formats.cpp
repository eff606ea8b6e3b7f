#include "ui/qt/desktop/desktop_formats.h"

#include <QLatin1StringView>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <array>

namespace ui::qt::desktop_formats {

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

// A font of this family and size, where the family is not empty and the size is one
// to read by; none otherwise. Every font that a desktop names comes through here.
std::optional<InterfaceFont> interfaceFont(const QString& family, double pixels) {
  const QString trimmed = family.trimmed();
  if (trimmed.isEmpty() || !isReadableSize(pixels)) {
    return std::nullopt;
  }
  return InterfaceFont{.family = trimmed.toStdString(), .pixels = pixels};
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
                       inPixels ? value : pixelsFromPoints(value));
}

double pixelsOf(const QFont& font) {
  return font.pixelSize() > 0 ? font.pixelSize() : pixelsFromPoints(font.pointSizeF());
}

std::optional<InterfaceFont> fontFromQFont(const QFont& font) {
  return interfaceFont(font.family(), pixelsOf(font));
}

std::optional<InterfaceFont> fontFromQt(const QString& description) {
  QFont font;
  if (description.trimmed().isEmpty() || !font.fromString(description)) {
    return std::nullopt;
  }
  return fontFromQFont(font);
}

std::optional<int> caretCycle(int milliseconds) {
  if (milliseconds < quickestCaretCycle || milliseconds > slowestCaretCycle) {
    return std::nullopt;
  }
  return milliseconds;
}

std::optional<int> gnomeCaret(std::optional<bool> blinks, std::optional<int> cycle) {
  if (blinks == false) {
    return 0;
  }
  return cycle ? caretCycle(*cycle) : std::nullopt;
}

}  // namespace ui::qt::desktop_formats
