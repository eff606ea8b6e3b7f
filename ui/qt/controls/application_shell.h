#pragma once

// The application shell: the window, its title, the theme in force below it and
// the locale it runs in, with the home page filling it.

#include <QWidget>
#include <memory>
#include <tuple>

#include "ui/build_context.h"
#include "ui/controls/application_shell.h"
#include "ui/qt/tree/box_place.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realiser.h"
#include "ui/theme.h"

class QVBoxLayout;

namespace ui::qt {

class ShellWindow final : public QWidget {
  Q_OBJECT

 public:
  ShellWindow();

  void setHome(WidgetOrLayout home) { putInBox(*_layout, home, {.stretch = 1}); }

 private:
  QVBoxLayout* _layout;
};

class ApplicationShellRealiser final
    : public Realiser<ApplicationShellRealiser, ApplicationShell, ShellWindow> {
 public:
  static constexpr auto places = std::tuple{slot(&ApplicationShell::home, &ShellWindow::setHome)};

  [[nodiscard]] std::unique_ptr<ShellWindow> make(const ControlHandle& /*handle*/,
                                                  QObject& /*connections*/) const {
    return std::make_unique<ShellWindow>();
  }

  // The window wears the theme that it puts in force inside it (contextBelow),
  // and Qt hands its palette and font down to everything in it.
  void theme(ShellWindow& window, const Theme& theme) const;

  // The title and the locale are the process's too, where something takes them.
  void apply(ShellWindow& window, const ApplicationShell* previous, const ApplicationShell& next,
             const ControlHandle& handle) const;

  // The theme in force below the shell: its own, as the user's reading settings
  // ask for it. An equal theme keeps the context as it was, so nothing below is
  // brought up to date for nothing.
  [[nodiscard]] BuildContext contextBelow(const ApplicationShell& shell,
                                          const BuildContext& context) const;
};

}  // namespace ui::qt
