#include "ui/build_context.h"

#include <memory>
#include <utility>
#include <vector>

namespace ui {

// The settings, and each theme adapted to them so far, by the theme it came from.
// Only ever added to, on the one UI thread, so an adapted theme handed out stays.
class BuildContext::Reading {
 public:
  explicit Reading(ReadingSettings settings) : _settings(std::move(settings)) {}

  [[nodiscard]] const ReadingSettings& settings() const { return _settings; }

  [[nodiscard]] std::shared_ptr<const Theme> adapt(const Theme& designed) const {
    for (const auto& [from, adapted] : _adapted) {
      if (from == designed) {
        return adapted;
      }
    }
    auto adapted = std::make_shared<const Theme>(designed.forReading(_settings));
    _adapted.emplace_back(designed, adapted);
    return adapted;
  }

 private:
  ReadingSettings _settings;
  mutable std::vector<std::pair<Theme, std::shared_ptr<const Theme>>> _adapted;
};

namespace {

const std::shared_ptr<const Theme>& designedTheme() {
  static const auto designed =
      std::make_shared<const Theme>(Theme::fromPrimaryFamily(ColourFamily::blue()));
  return designed;
}

}  // namespace

BuildContext BuildContext::root(const ReadingSettings& reading) {
  if (reading == ReadingSettings{}) {
    return BuildContext(designedTheme());
  }
  auto shared = std::make_shared<const Reading>(reading);
  auto theme = shared->adapt(*designedTheme());
  return BuildContext(std::move(theme), std::move(shared));
}

const ReadingSettings& BuildContext::reading() const {
  static const ReadingSettings nothingSet;
  return _reading ? _reading->settings() : nothingSet;
}

std::shared_ptr<const Theme> BuildContext::themeForReading(const Theme& designed) const {
  if (!_reading) {
    return designed == *designedTheme() ? designedTheme() : std::make_shared<const Theme>(designed);
  }
  return _reading->adapt(designed);
}

}  // namespace ui
