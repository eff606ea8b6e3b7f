// A composed kind whose build returns text instead of a description: a string
// does not convert to a description, and the kind is refused where it is used.
#include <string>

#include "ui/build_context.h"
#include "ui/controls.h"

namespace {

struct KindBuildingAString {
  using Role = ui::Composed;
  [[nodiscard]] std::string build(const ui::BuildContext& /*context*/) const { return "lost"; }
  friend bool operator==(const KindBuildingAString&, const KindBuildingAString&) = default;
};

}  // namespace

ui::Description describe() {
  return KindBuildingAString{};
}
