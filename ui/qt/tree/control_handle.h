#pragma once

#include "ui/description.h"

namespace ui::qt {

class ProcessSettings;

// A control element as its realiser sees it: the description now in force (so a
// widget calls the handler of the latest rebuild, not the one it was made with)
// and what takes the process-wide settings (null where nothing takes them). The
// theme reaches a realiser through its `theme` hook alone (realiser.h).
class ControlHandle {
 public:
  [[nodiscard]] virtual const Description& description() const = 0;
  [[nodiscard]] virtual ProcessSettings* processSettings() const = 0;

 protected:
  ~ControlHandle() = default;
};

}  // namespace ui::qt
