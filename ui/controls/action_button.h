#pragma once

#include <functional>
#include <string>

#include "ui/description.h"

namespace ui {

// A round button floating over a page, in the theme's primary colour. Calls
// `onPress` once per press (mouse, Space or Enter); enabled whenever it has one.
// Equality asks only whether a handler is set (which enables the button), not
// which one: the handler of the latest rebuild is the one a press calls.
struct ActionButton {
  using Role = Control;

  Description icon;
  std::string tooltip;  // also the button's accessible name
  std::function<void()> onPress{};

  friend bool operator==(const ActionButton& a, const ActionButton& b) {
    return a.icon == b.icon && a.tooltip == b.tooltip &&
           static_cast<bool>(a.onPress) == static_cast<bool>(b.onPress);
  }
};

}  // namespace ui
