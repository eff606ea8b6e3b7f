#include "ui/qt/controls/application_shell.h"

#include <QBoxLayout>
#include <QKeySequence>
#include <QLocale>
#include <QPalette>
#include <QShortcut>
#include <string>
#include <utility>
#include <vector>

#include "ui/qt/accessibility/start_focus.h"
#include "ui/qt/tree/process_settings.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

namespace {

// The supported locale that best matches the system's: same language and
// country, else same language, else the first one supported.
QLocale resolve(const std::vector<Locale>& supported) {
  if (supported.empty()) {
    return QLocale::c();
  }
  const QLocale system = QLocale::system();
  const Locale* sameLanguage = nullptr;
  for (const Locale& candidate : supported) {
    const QLocale locale(toQString(candidate.language + '_' + candidate.country));
    if (locale.language() == system.language()) {
      if (locale.territory() == system.territory()) {
        return locale;
      }
      if (sameLanguage == nullptr) {
        sameLanguage = &candidate;
      }
    }
  }
  const Locale& chosen = sameLanguage != nullptr ? *sameLanguage : supported.front();
  return QLocale(toQString(chosen.language + '_' + chosen.country));
}

}  // namespace

ShellWindow::ShellWindow() : _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(0, 0, 0, 0);
  _layout->setSpacing(0);
  resize(480, 640);
  // The focus starts outside the controls (on the page's title), so that Qt does
  // not hand it to the first field: no caret blinks until the user asks for one.
  prepareWindowFocus(this);
  // The desktop's keys to close the window and to quit (Ctrl+W and Ctrl+Q),
  // wherever the focus is in the window: closing the one window ends the
  // program, as its close button does.
  for (const auto key : {QKeySequence::Close, QKeySequence::Quit}) {
    connect(new QShortcut(key, this), &QShortcut::activated, this, &QWidget::close);
  }
}

void ApplicationShellRealiser::theme(ShellWindow& window, const Theme& theme) const {
  QPalette colours = window.palette();
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    colours.setColor(group, QPalette::Window, toQColor(theme.surface));
    colours.setColor(group, QPalette::WindowText, toQColor(theme.onSurface));
    colours.setColor(group, QPalette::Base, toQColor(theme.surface));
    colours.setColor(group, QPalette::Text, toQColor(theme.onSurface));
    colours.setColor(group, QPalette::Highlight, toQColor(theme.selection));
    colours.setColor(group, QPalette::HighlightedText, toQColor(theme.onSelection));
  }
  window.setPalette(colours);
  window.setFont(fontFor(theme.text.body));
}

void ApplicationShellRealiser::apply(ShellWindow& window, const ApplicationShell* previous,
                                     const ApplicationShell& next,
                                     const ControlHandle& handle) const {
  whenChanged(previous, next, &ApplicationShell::title, [&](const std::string& title) {
    window.setWindowTitle(toQString(title));
    if (ProcessSettings* process = handle.processSettings()) {
      process->setApplicationTitle(toQString(title));
    }
  });
  whenChanged(previous, next, &ApplicationShell::supportedLocales,
              [&](const std::vector<Locale>& locales) {
                const QLocale locale = resolve(locales);
                window.setLocale(locale);
                window.setLayoutDirection(locale.textDirection());
                if (ProcessSettings* process = handle.processSettings()) {
                  process->setApplicationLocale(locale);
                }
              });
}

BuildContext ApplicationShellRealiser::contextBelow(const ApplicationShell& shell,
                                                    const BuildContext& context) const {
  std::shared_ptr<const Theme> theme = context.themeForReading(shell.theme);
  if (theme.get() == &context.theme() || *theme == context.theme()) {
    return context;
  }
  return context.withTheme(std::move(theme));
}

}  // namespace ui::qt
