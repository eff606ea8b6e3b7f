#pragma once

#include <string>
#include <vector>

#include "ui/description.h"
#include "ui/locale.h"
#include "ui/theme.h"

namespace ui {

// The frame around the pages: gives `title` to the platform as the application's
// title, puts `theme` in force below it, runs in the first of `supportedLocales`
// that matches the system (else the first one), and fills the window with `home`.
struct ApplicationShell {
  using Role = Control;

  std::string title;
  Theme theme;
  std::vector<Locale> supportedLocales;
  Description home;

  friend bool operator==(const ApplicationShell&, const ApplicationShell&) = default;
};

}  // namespace ui
