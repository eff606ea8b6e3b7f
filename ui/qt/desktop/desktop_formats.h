#pragma once

// What more than one desktop writes the same way: its interface font, named as
// GNOME names it or as Qt does, and GNOME's caret; a font of a size that no one
// reads by (ui::isReadableSize) is none, from each of them.

#include <QFont>
#include <QString>
#include <optional>

#include "ui/reading_settings.h"

namespace ui::qt::desktop_formats {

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

// The caret's blink cycles that the page follows, in milliseconds: the range that
// GNOME's own setting allows (cursor-blink-time), which holds Plasma's (200 to
// 2000 ms). A quicker one would wake the program hundreds of times a second.
inline constexpr int quickestCaretCycle = 100;
inline constexpr int slowestCaretCycle = 2500;
// A blink cycle that a desktop gives, where it is one to follow; none (Qt's own)
// otherwise. Every source's cycle passes here.
[[nodiscard]] std::optional<int> caretCycle(int milliseconds);

// GNOME's caret, as its settings (XSETTINGS and GSettings alike) give it: steady
// where blinking is off, else blinking at the cycle given where it is one to
// follow; none leaves Qt's.
[[nodiscard]] std::optional<int> gnomeCaret(std::optional<bool> blinks, std::optional<int> cycle);

}  // namespace ui::qt::desktop_formats
