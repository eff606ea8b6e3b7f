#include "ui/build_context.h"

#include <memory>

namespace ui {

BuildContext BuildContext::root() {
  static const auto theme =
      std::make_shared<const Theme>(Theme::fromPrimaryFamily(ColourFamily::blue()));
  return BuildContext(theme);
}

}  // namespace ui
