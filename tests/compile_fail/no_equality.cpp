// A kind that cannot be compared: the element tree could not tell an equal
// description from a changed one.
#include "ui/build_context.h"
#include "ui/controls.h"

namespace {

struct KindWithoutEquality {
  using Role = ui::Composed;
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const {
    return ui::TextLabel{.text = "lost"};
  }
};

}  // namespace

ui::Description describe() {
  return KindWithoutEquality{};
}
