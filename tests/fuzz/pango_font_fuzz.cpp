// A font name as GNOME writes it (a Pango font description), in any UTF-8.

#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "invariants.h"
#include "ui/qt/desktop/desktop_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check(ui::qt::desktop_formats::fontFromPango(
      QString::fromUtf8(QByteArrayView(data, static_cast<qsizetype>(size)))));
  return 0;
}
