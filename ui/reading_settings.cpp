/*
 * Decides which desktop sizes and scales count and turns them into a text size in whole pixels;
 * values out of range act as if unset.
 */
#include "ui/reading_settings.h"

#include <cmath>
#include <limits>

namespace ui {

bool isReadableSize(double pixels) {
  // False for a number that is not one, too.
  return pixels >= smallestReadablePixels && pixels <= largestReadablePixels;
}

bool isReadableScale(double scale) {
  return scale >= smallestTextScale && scale <= largestTextScale;
}

double pixelsFromPoints(double points) {
  return points * 96.0 / 72.0;
}

const InterfaceFont* ReadingSettings::fontToReadBy() const {
  return font && isReadableSize(font->pixels) ? &*font : nullptr;
}

std::optional<int> ReadingSettings::textPixels(double designedPixels) const {
  const InterfaceFont* interface = fontToReadBy();
  const double scale = isReadableScale(textScale) ? textScale : 1.0;
  const bool designed = std::isfinite(designedPixels) && designedPixels > 0;
  if (interface == nullptr && (scale == 1.0 || !designed)) {
    return std::nullopt;
  }
  // A 20 px interface font at scale 1.5 gives 30, whatever the designed size.
  return detail::wholePixels((interface != nullptr ? interface->pixels : designedPixels) * scale);
}

int detail::wholePixels(double pixels) {
  constexpr int largest = std::numeric_limits<int>::max();
  // Written as a negation so that NaN gives 1 too.
  if (!(pixels >= 1)) {
    return 1;
  }
  // Checked before the cast, since an int cannot hold a larger value.
  if (pixels >= largest) {
    return largest;
  }
  return static_cast<int>(std::lround(pixels));
}

}  // namespace ui
