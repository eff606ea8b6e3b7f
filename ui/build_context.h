#pragma once

#include "ui/theme.h"

namespace ui {

// The handle a `build` gets on its place in the tree: what is in force above it.
// Cheap to copy; valid only for the duration of the `build` it was passed to.
class BuildContext {
 public:
  explicit BuildContext(const Theme& theme) : _theme(&theme) {}

  // The theme of the nearest application shell above; the default theme if none.
  [[nodiscard]] const Theme& theme() const { return *_theme; }

  [[nodiscard]] static const Theme& defaultTheme();

  friend bool operator==(const BuildContext& a, const BuildContext& b) {
    return a._theme == b._theme || *a._theme == *b._theme;
  }

 private:
  const Theme* _theme;
};

}  // namespace ui
