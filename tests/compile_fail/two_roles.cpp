// A stateful kind that also builds: one of the two would be silently ignored.
#include <memory>

#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/state_object.h"

namespace {

struct KindWithTwoRoles {
  using Role = ui::Stateful;
  [[nodiscard]] std::unique_ptr<ui::StateObjectBase> createState() const { return nullptr; }
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const {
    return ui::TextLabel{.text = "lost"};
  }
  friend bool operator==(const KindWithTwoRoles&, const KindWithTwoRoles&) = default;
};

}  // namespace

ui::Description describe() {
  return KindWithTwoRoles{};
}
