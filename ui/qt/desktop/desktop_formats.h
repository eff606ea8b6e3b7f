#pragma once

// What more than one desktop writes the same way: its interface font, named as
// GNOME names it or as Qt does, and GNOME's caret.

#include <QFont>
#include <QString>
#include <optional>

#include "ui/theme.h"

namespace ui::qt::desktop_formats {

// A font of this family and size, where the family is not empty and the size is one
// (ui::isSize); none otherwise.
[[nodiscard]] std::optional<InterfaceFont> interfaceFont(const QString& family, double pixels);

// A font as GNOME names it: a Pango font description such as "Cantarell 11",
// "DejaVu Serif Bold 18" or "Sans 15px". Style words are left out: the page keeps
// its own weights.
[[nodiscard]] std::optional<InterfaceFont> fontFromPango(const QString& description);

// A font as Qt writes it in text (QFont::toString), as kdeglobals keeps it.
[[nodiscard]] std::optional<InterfaceFont> fontFromQt(const QString& description);
// A font as Qt holds it, in points or in pixels.
[[nodiscard]] std::optional<InterfaceFont> fontFromQFont(const QFont& font);
// Its size, whichever of the two it is given in, in logical pixels.
[[nodiscard]] double pixelsOf(const QFont& font);

// GNOME's caret, as its settings (XSETTINGS and GSettings alike) give it: steady
// where blinking is off, else blinking at the cycle given where it is one; none
// leaves Qt's.
[[nodiscard]] std::optional<int> gnomeCaret(std::optional<bool> blinks, std::optional<int> cycle);

}  // namespace ui::qt::desktop_formats
