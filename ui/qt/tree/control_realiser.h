#pragma once

#include <cstddef>
#include <typeindex>
#include <vector>

#include "ui/build_context.h"
#include "ui/description.h"
#include "ui/qt/tree/control_handle.h"
#include "ui/qt/tree/part.h"
#include "ui/qt/tree/realisation.h"
#include "ui/theme.h"

namespace ui::qt {

// The untyped face of a realiser, for the element tree. One stateless instance per
// kind (see registry.h). The typed template in realiser.h implements it, and
// holds each realiser to its contract.
class ControlRealiser {
 public:
  ControlRealiser() = default;
  ControlRealiser(const ControlRealiser&) = delete;
  ControlRealiser& operator=(const ControlRealiser&) = delete;
  virtual ~ControlRealiser() = default;

  // A new realisation of the handle's description, in `theme`, with every setting
  // applied. `paintingGetsWidget`: it stands where only widgets go, so a painting
  // is drawn by a widget of its own.
  [[nodiscard]] virtual Realisation create(const ControlHandle& handle, const Theme& theme,
                                           bool paintingGetsWidget) const = 0;
  // The description changed from `previous` to the handle's: applies the settings
  // that differ.
  virtual void update(const Realisation& self, const Description& previous,
                      const ControlHandle& handle) const = 0;
  // The theme in force inside the control changed to `theme`: applies what the
  // control draws from it.
  virtual void applyTheme(const Realisation& self, const Theme& theme) const = 0;
  // The child descriptions, one per place; null for an empty place.
  [[nodiscard]] virtual std::vector<const Description*> children(const Description& d) const = 0;
  // Whether `place` draws a painting itself; if not, a painting there is
  // realised with a widget of its own.
  [[nodiscard]] virtual bool drawsPaintings(std::size_t place) const = 0;
  // Puts `child` (possibly empty) into `place` of `self`. The previous occupant has
  // already been taken out.
  virtual void place(const Realisation& self, std::size_t place, Part child) const = 0;
  // The context inside the control, for its children and its own theme, from the
  // one it stands in: a shell puts its theme in force there.
  [[nodiscard]] virtual BuildContext innerContext(const Description& d,
                                                  const BuildContext& context) const = 0;
};

// The realiser of a control kind (registry.h); a kind without one is a programming
// error that stops the program with the kind's name.
[[nodiscard]] const ControlRealiser& realiserFor(std::type_index kind);

}  // namespace ui::qt
