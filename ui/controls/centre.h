#pragma once

#include "ui/description.h"

namespace ui {

// Centres its child in all the space it is given.
struct Centre {
  using Role = Control;

  Description child;

  friend bool operator==(const Centre&, const Centre&) = default;
};

}  // namespace ui
