#pragma once

// What every reading of a desktop's settings holds to, whatever the data it was
// given: a font of a family and of a size that a person reads by, or none; a text
// scale that a desktop offers; a caret that is steady or blinks at a cycle that a
// desktop offers; and a theme whose text sizes keep their order (one that wrapped
// would not). The figures are the bounds that docs/design.md gives. A target stops
// at the first input that breaks one, which libFuzzer then keeps.

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "ui/qt/desktop/settings_source.h"
#include "ui/theme.h"

namespace fuzz {

// Qt's warnings about the input ("QFont::fromString: Invalid description") are
// what such input is for: they would be most of a run's time and its whole log.
// Critical and fatal messages still go out.
inline void quietQt(QtMsgType type, const QMessageLogContext& /*context*/, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
  }
}
inline const QtMessageHandler qtsOwn = qInstallMessageHandler(quietQt);

inline void require(bool holds, const char* broken) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", broken);
    std::abort();
  }
}

inline void check(const std::optional<ui::InterfaceFont>& font) {
  if (font) {
    require(!font->family.empty(), "a font of no family");
    require(font->pixels >= 4 && font->pixels <= 320, "a font of a size that no one reads by");
  }
}

inline void check(const ui::qt::DesktopSettings& settings) {
  const ui::ReadingSettings& reading = settings.reading;
  check(reading.font);
  require(reading.textScale == 1.0 || (reading.textScale >= 0.5 && reading.textScale <= 3),
          "a text scale that no desktop offers");
  if (settings.cursorFlashTime) {
    const int cycle = *settings.cursorFlashTime;
    require(cycle == 0 || (cycle >= 100 && cycle <= 2500), "a caret cycle that no desktop offers");
  }
  require(!settings.iconTheme || !settings.iconTheme->isEmpty(), "an icon theme of no name");
  const ui::TextStyles text =
      ui::Theme::fromPrimaryFamily(ui::ColourFamily::blue()).forReading(reading).text;
  require(text.body.pixelSize >= 1 && text.body.pixelSize <= text.topBarTitle.pixelSize &&
              text.topBarTitle.pixelSize <= text.mediumHeadline.pixelSize,
          "text sizes out of their designed order");
}

}  // namespace fuzz
