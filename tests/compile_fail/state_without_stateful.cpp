// A control kind that also makes a state object: the element tree keeps state
// objects only for stateful kinds, so the state would never be made.
#include <memory>

#include "ui/controls.h"
#include "ui/state_object.h"

namespace {

struct KindWithStrayState {
  using Role = ui::Control;
  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const { return nullptr; }
  friend bool operator==(const KindWithStrayState&, const KindWithStrayState&) = default;
};

}  // namespace

ui::Description describe() {
  return KindWithStrayState{};
}
