// A composed kind whose build forgot `const`: the element tree, which keeps
// descriptions immutable, could never call it.
#include "ui/build_context.h"
#include "ui/controls.h"

namespace {

struct KindWithMutableBuild {
  using Role = ui::Composed;
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) {
    return ui::TextLabel{.text = "lost"};
  }
  friend bool operator==(const KindWithMutableBuild&, const KindWithMutableBuild&) = default;
};

}  // namespace

ui::Description describe() {
  return KindWithMutableBuild{};
}
