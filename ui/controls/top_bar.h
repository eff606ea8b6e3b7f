#pragma once

#include "ui/description.h"

namespace ui {

// The bar across the top of a page, in the theme's primary colour.
struct TopBar {
  using Role = Control;

  Description title;

  friend bool operator==(const TopBar&, const TopBar&) = default;
};

}  // namespace ui
