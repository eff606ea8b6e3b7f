/*
 * Maps shade numbers to places in a family's ten colours and builds three fixed families, whose
 * rows must run from 50 to 900 for that lookup to hold.
 */
#include "ui/colour_family.h"

#include <cstddef>

namespace ui {

Colour ColourFamily::shade(int number) const {
  // Numbers in between round down: 99 gives index 0, 250 gives 2.
  const int index = number <= 50 ? 0 : number / 100;
  // The cap makes 1000 read the 900 shade, so `at` never throws.
  return shades.at(static_cast<std::size_t>(index > 9 ? 9 : index));
}

ColourFamily ColourFamily::blue() {
  return ColourFamily{{Colour{0xe3f2fd}, Colour{0xbbdefb}, Colour{0x90caf9}, Colour{0x64b5f6},
                       Colour{0x42a5f5}, Colour{0x2196f3}, Colour{0x1e88e5}, Colour{0x1976d2},
                       Colour{0x1565c0}, Colour{0x0d47a1}}};
}

ColourFamily ColourFamily::yellow() {
  return ColourFamily{{Colour{0xfffde7}, Colour{0xfff9c4}, Colour{0xfff59d}, Colour{0xfff176},
                       Colour{0xffee58}, Colour{0xffeb3b}, Colour{0xfdd835}, Colour{0xfbc02d},
                       Colour{0xf9a825}, Colour{0xf57f17}}};
}

ColourFamily ColourFamily::teal() {
  return ColourFamily{{Colour{0xe0f2f1}, Colour{0xb2dfdb}, Colour{0x80cbc4}, Colour{0x4db6ac},
                       Colour{0x26a69a}, Colour{0x009688}, Colour{0x00897b}, Colour{0x00796b},
                       Colour{0x00695c}, Colour{0x004d40}}};
}

}  // namespace ui
