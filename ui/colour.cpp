#include "ui/colour.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ui {

namespace {

// The sRGB channel as linear light, for each of the 256 values: worked out once,
// since every theme that is built measures seven contrasts, three channels each side.
double linearChannel(int channel) {
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> table{};
    for (std::size_t value = 0; value < table.size(); ++value) {
      const double c = static_cast<double>(value) / 255.0;
      table.at(value) = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return linear.at(static_cast<std::size_t>(channel));
}

}  // namespace

double contrastRatio(Colour a, Colour b) {
  double la = a.luminance();
  double lb = b.luminance();
  if (la < lb) {
    std::swap(la, lb);
  }
  return (la + 0.05) / (lb + 0.05);
}

double Colour::luminance() const {
  return (0.2126 * linearChannel(red())) + (0.7152 * linearChannel(green())) +
         (0.0722 * linearChannel(blue()));
}

}  // namespace ui
