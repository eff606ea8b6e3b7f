// The XSETTINGS property as any settings manager might leave it: read, and what
// it says taken as the program takes it.

#include <cstddef>
#include <cstdint>

#include "invariants.h"
#include "ui/qt/desktop/xsettings_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto settings =
      ui::qt::desktop_formats::parseXSettings(QByteArrayView(data, static_cast<qsizetype>(size)));
  if (settings) {
    fuzz::check(ui::qt::desktop_formats::fromXSettings(*settings));
  }
  return 0;
}
