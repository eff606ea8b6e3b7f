#pragma once

// Plain text, never markup, in the text style in force or its own.

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "ui/controls/text_label.h"
#include "ui/qt/accessibility/live_text.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/realiser.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

namespace ui::qt {

// A QLabel for plain text, centred in the room it is given.
class TextLabelWidget final : public QLabel {
  Q_OBJECT

 public:
  // Made with text, so that Qt treats it as a text label from the start: a QLabel
  // that has only ever been empty is measured by other rules than one that was
  // emptied, and is not measured anew when its font changes, so an empty label
  // would keep a size from its history.
  TextLabelWidget() : QLabel(QStringLiteral(" ")) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
  }
};

class TextLabelRealiser final : public Realiser<TextLabelRealiser, TextLabel, TextLabelWidget> {
 public:
  static constexpr std::tuple<> places{};
  static constexpr auto theme = paletteServes;
  static constexpr auto contextBelow = sameContext;

  [[nodiscard]] std::unique_ptr<TextLabelWidget> make(const ControlHandle& /*handle*/,
                                                      QObject& /*connections*/) const {
    return std::make_unique<TextLabelWidget>();
  }

  void apply(TextLabelWidget& label, const TextLabel* previous, const TextLabel& next,
             const ControlHandle& /*handle*/) const {
    whenChanged(previous, next, &TextLabel::text, [&](const std::string& text) {
      label.setText(toQString(text));
      // A new value, not the first: the rebuild that shows it says it, once.
      if (next.live && previous != nullptr) {
        announceLiveText(label, label.text());
      }
    });
    whenChanged(previous, next, &TextLabel::style, [&](const std::optional<TextStyle>& style) {
      if (style) {
        label.setFont(fontFor(*style));
        QPalette colours = label.palette();
        colours.setColor(QPalette::WindowText, toQColor(style->colour));
        label.setPalette(colours);
      } else {
        // Back to whatever is in force above.
        label.setFont(QFont());
        label.setPalette(QPalette());
        label.setAttribute(Qt::WA_SetFont, false);
        label.setAttribute(Qt::WA_SetPalette, false);
      }
    });
  }
};

}  // namespace ui::qt
