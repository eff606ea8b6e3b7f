#pragma once

// The core's values as Qt's.

#include <QColor>
#include <QFont>
#include <QString>
#include <string>

#include "ui/theme.h"

namespace ui::qt {

inline QString toQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor toQColor(Colour colour) {
  return {colour.red(), colour.green(), colour.blue()};
}

// The style's font: its face (else whatever is in force where it is set, in the end
// the application's font), pixel size and weight. Only what the style names is set,
// so the rest stays inherited.
inline QFont fontFor(const TextStyle& style) {
  QFont font;
  if (!style.family.empty()) {
    font.setFamily(toQString(style.family));
  }
  font.setPixelSize(style.pixelSize);
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  return font;
}

}  // namespace ui::qt
