#pragma once

#include <optional>
#include <string>

#include "ui/description.h"
#include "ui/text_style.h"

namespace ui {

// Plain text, never interpreted as markup. Without a style it uses the text
// style in force where it stands (the top bar sets its own). A live label shows a
// value that changes while the user works elsewhere on the page (a count): a
// screen reader announces each new text without the user having to go to it.
struct TextLabel {
  using Role = Control;

  std::string text;
  std::optional<TextStyle> style{};
  bool live = false;

  friend bool operator==(const TextLabel&, const TextLabel&) = default;
};

}  // namespace ui
