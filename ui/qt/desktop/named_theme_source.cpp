/*
 * Reads Qt's general system font once, at construction, and passes it to `keep` with all else
 * default.
 */
#include "ui/qt/desktop/named_theme_source.h"

#include <QFontDatabase>

#include "ui/qt/desktop/desktop_formats.h"

namespace ui::qt {

NamedThemeSource::NamedThemeSource() {
  DesktopSettings theme;
  theme.reading.font =
      desktop_formats::fontFromQFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
  keep(theme);
}

}  // namespace ui::qt
