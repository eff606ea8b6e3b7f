#include "ui/build_context.h"

#include <memory>

namespace ui {

BuildContext BuildContext::root(const ReadingSettings& reading) {
  static const auto designed =
      std::make_shared<const Theme>(Theme::fromPrimaryFamily(ColourFamily::blue()));
  if (reading == ReadingSettings{}) {
    return BuildContext(designed);
  }
  return BuildContext(std::make_shared<const Theme>(designed->forReading(reading)),
                      std::make_shared<const ReadingSettings>(reading));
}

const ReadingSettings& BuildContext::reading() const {
  static const ReadingSettings nothingSet;
  return _reading ? *_reading : nothingSet;
}

}  // namespace ui
