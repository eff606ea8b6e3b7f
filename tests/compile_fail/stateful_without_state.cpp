// A stateful kind with no state object to make: its place could never be built.
#include "ui/controls.h"

namespace {

struct KindWithoutState {
  using Role = ui::Stateful;
  friend bool operator==(const KindWithoutState&, const KindWithoutState&) = default;
};

}  // namespace

ui::Description describe() {
  return KindWithoutState{};
}
