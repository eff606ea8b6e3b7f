#pragma once

#include <memory>
#include <utility>

#include "ui/theme.h"

namespace ui {

// The handle a `build` gets on its place in the tree: what is in force above it.
// A value: it shares the theme it names, so a context that an element keeps
// stays true to its word for as long as it is kept; a changed theme comes as a
// new context, never as the old one changed in place.
class BuildContext {
 public:
  explicit BuildContext(std::shared_ptr<const Theme> theme) : _theme(std::move(theme)) {}

  // The context above every application shell: the default theme.
  [[nodiscard]] static BuildContext root();

  // The theme of the nearest application shell above; the default theme if none.
  [[nodiscard]] const Theme& theme() const { return *_theme; }

  // The same context below a shell that puts `theme` in force.
  [[nodiscard]] BuildContext withTheme(std::shared_ptr<const Theme> theme) const {
    return BuildContext(std::move(theme));
  }

  friend bool operator==(const BuildContext& a, const BuildContext& b) {
    return a._theme == b._theme || *a._theme == *b._theme;
  }

 private:
  std::shared_ptr<const Theme> _theme;
};

}  // namespace ui
