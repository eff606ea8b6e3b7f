#pragma once

#include <memory>
#include <utility>

#include "ui/theme.h"

namespace ui {

// The handle a `build` gets on its place in the tree: what is in force above it,
// the theme and the user's reading settings. A value: it shares what it names, so a
// context that an element keeps stays true to its word for as long as it is kept;
// a changed theme comes as a new context, never as the old one changed in place.
class BuildContext {
 public:
  // What the user set to read by, shared by every context below one root, with the
  // themes adapted to it (build_context.cpp).
  class Reading;

  explicit BuildContext(std::shared_ptr<const Theme> theme,
                        std::shared_ptr<const Reading> reading = nullptr)
      : _theme(std::move(theme)), _reading(std::move(reading)) {}

  // The context above every application shell: the default theme, as `reading` asks
  // for it.
  [[nodiscard]] static BuildContext root(const ReadingSettings& reading = {});

  // The theme of the nearest application shell above; the default theme if none.
  [[nodiscard]] const Theme& theme() const { return *_theme; }
  // What the user set on the desktop to read by, as the host found it.
  [[nodiscard]] const ReadingSettings& reading() const;
  // `designed` as the user's reading settings ask for it (Theme::forReading). Worked
  // out once for each theme under one root's settings, however many ask: a shell
  // applies it and puts it in force below with the same one.
  [[nodiscard]] std::shared_ptr<const Theme> themeForReading(const Theme& designed) const;

  // The same context below a shell that puts `theme` in force.
  [[nodiscard]] BuildContext withTheme(std::shared_ptr<const Theme> theme) const {
    return BuildContext(std::move(theme), _reading);
  }

  friend bool operator==(const BuildContext& a, const BuildContext& b) {
    return (a._theme == b._theme || *a._theme == *b._theme) &&
           (a._reading == b._reading || a.reading() == b.reading());
  }

 private:
  std::shared_ptr<const Theme> _theme;
  std::shared_ptr<const Reading> _reading;  // null: nothing set
};

}  // namespace ui
