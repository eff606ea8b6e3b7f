#pragma once

#include <cstddef>
#include <typeindex>
#include <vector>

#include "ui/build_context.h"
#include "ui/description.h"

class QWidget;

namespace ui::qt {

// A realised control's view of its element: the description now in force, so that
// a widget calls the handler of the latest rebuild rather than the one it was
// created with.
class ControlHandle {
 public:
  [[nodiscard]] virtual const Description& description() const = 0;

 protected:
  ~ControlHandle() = default;
};

// How one control kind becomes a Qt widget and how a new description of the same
// kind changes that widget in place. One stateless instance per kind.
class ControlRealiser {
 public:
  ControlRealiser() = default;
  ControlRealiser(const ControlRealiser&) = delete;
  ControlRealiser& operator=(const ControlRealiser&) = delete;
  virtual ~ControlRealiser() = default;

  // A new widget, without a parent, with every property of the description set.
  [[nodiscard]] virtual QWidget* create(const ControlHandle& handle,
                                        const BuildContext& context) const = 0;
  // Sets the properties that differ between `previous` and `next`; all of them
  // when `previous` is null (the theme in force has changed).
  virtual void update(QWidget* widget, const Description* previous, const Description& next,
                      const BuildContext& context) const = 0;
  // The child descriptions, one per slot; null for an empty slot.
  [[nodiscard]] virtual std::vector<const Description*> children(const Description&) const {
    return {};
  }
  // Puts `child` (null: nothing) into `slot` of `self`. The previous occupant has
  // already been taken out.
  virtual void place(QWidget* /*self*/, std::size_t /*slot*/, QWidget* /*child*/) const {}
  // The widget's element is going: drop anything that refers to it.
  virtual void release(QWidget* /*widget*/) const {}
  // A theme that this control puts in force below it.
  [[nodiscard]] virtual const Theme* themeForChildren(const Description&) const { return nullptr; }
};

// The realiser of a control kind. A kind without one is a programming error.
[[nodiscard]] const ControlRealiser& realiserFor(std::type_index kind);

}  // namespace ui::qt
