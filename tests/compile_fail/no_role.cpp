// A kind that does not say what it is.
#include "ui/build_context.h"
#include "ui/controls.h"

namespace {

struct KindWithoutRole {
  [[nodiscard]] ui::Description build(const ui::BuildContext& /*context*/) const {
    return ui::TextLabel{.text = "lost"};
  }
  friend bool operator==(const KindWithoutRole&, const KindWithoutRole&) = default;
};

}  // namespace

ui::Description describe() {
  return KindWithoutRole{};
}
