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

// `font` at the style's pixel size and weight.
inline QFont fontFor(QFont font, const TextStyle& style) {
  font.setPixelSize(style.pixelSize);
  font.setWeight(static_cast<QFont::Weight>(style.weight));
  return font;
}

}  // namespace ui::qt
