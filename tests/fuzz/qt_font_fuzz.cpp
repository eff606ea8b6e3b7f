// A font name as Qt writes it (QFont::toString), as kdeglobals keeps it.

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "invariants.h"
#include "ui/qt/desktop/desktop_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check(ui::qt::desktop_formats::fontFromQt(
      QString::fromUtf8(QByteArrayView(data, static_cast<qsizetype>(size)))));
  return 0;
}
