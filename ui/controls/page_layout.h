#pragma once

#include <optional>

#include "ui/description.h"

namespace ui {

// A page: the top bar at the top, the body below it, and an optional action
// button floating over the body's bottom-right corner.
struct PageLayout {
  using Role = Control;

  Description topBar;
  Description body;
  std::optional<Description> actionButton{};

  friend bool operator==(const PageLayout&, const PageLayout&) = default;
};

}  // namespace ui
