#pragma once

// A control kind that the program does not have, brought in by the tests through
// the registry as a program would bring in its own: a check box whose state is
// the description's, which the user changes by clicking it (or Space), and which
// `onToggle` decides. Realised as Qt's own QCheckBox.

#include <QAbstractButton>
#include <QCheckBox>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "ui/description.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/realiser.h"
#include "ui/qt/tree/registry.h"
#include "ui/qt/tree/to_qt.h"
#include "ui/qt/tree/when_changed.h"

// Enabled whenever it has a handler, which the user's click or Space calls with
// the state asked for; the box shows `checked` until a rebuild says otherwise.
// The handler is left out of equality, as the action button's is.
struct CheckBox {
  using Role = ui::Control;

  std::string label;
  bool checked = false;
  std::function<void(bool)> onToggle{};

  friend bool operator==(const CheckBox& a, const CheckBox& b) {
    return a.label == b.label && a.checked == b.checked &&
           static_cast<bool>(a.onToggle) == static_cast<bool>(b.onToggle);
  }
};

class CheckBoxRealiser final : public ui::qt::Realiser<CheckBoxRealiser, CheckBox, QCheckBox> {
 public:
  static constexpr std::tuple<> places{};
  // Qt's palette serves it, and it puts nothing in force below it.
  static constexpr auto theme = ui::qt::paletteServes;
  static constexpr auto contextBelow = ui::qt::sameContext;

  // `clicked` is the user's signal alone: `toggled` also comes when `apply` sets
  // the state in a rebuild, and would run the handler inside it. A click changes
  // the box itself; after the handler the box shows the description in force
  // again, so that box and description stay equal and `apply` can compare one
  // description with the next. The rebuild that the handler asked for, if it
  // asked, brings the new state before the next frame.
  [[nodiscard]] std::unique_ptr<QCheckBox> make(const ui::qt::ControlHandle& handle,
                                                QObject& connections) const {
    auto box = std::make_unique<QCheckBox>();
    QCheckBox* shown = box.get();
    QObject::connect(
        shown, &QAbstractButton::clicked, &connections, [&handle, shown](bool checked) {
          if (const auto* latest = handle.description().as<CheckBox>(); latest->onToggle) {
            latest->onToggle(checked);
          }
          shown->setChecked(handle.description().as<CheckBox>()->checked);
        });
    return box;
  }

  void apply(QCheckBox& box, const CheckBox* previous, const CheckBox& next,
             const ui::qt::ControlHandle& /*handle*/) const {
    ui::qt::whenChanged(previous, next, &CheckBox::label,
                        [&](const std::string& label) { box.setText(ui::qt::toQString(label)); });
    ui::qt::whenChanged(previous, next, &CheckBox::checked,
                        [&](bool checked) { box.setChecked(checked); });
    ui::qt::whenChanged(previous, next, &CheckBox::onToggle, ui::qt::isSet,
                        [&](bool enabled) { box.setEnabled(enabled); });
  }
};
