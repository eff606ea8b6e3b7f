// The control case: kinds that keep their promises compile, so a failure of the
// cases beside this one is theirs, not the set-up's.
#include <memory>

#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/state_object.h"

namespace {

struct SoundComposed {
  using Role = ui::Composed;
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const {
    return ui::TextLabel{.text = "fine"};
  }
  friend bool operator==(const SoundComposed&, const SoundComposed&) = default;
};

}  // namespace

ui::Description sound() {
  return SoundComposed{};
}
