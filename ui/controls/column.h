#pragma once

#include <vector>

#include "ui/description.h"

namespace ui {

// Lays its children out from top to bottom in order, centred along its height
// and across its width.
struct Column {
  using Role = Control;

  std::vector<Description> children;

  friend bool operator==(const Column&, const Column&) = default;
};

}  // namespace ui
