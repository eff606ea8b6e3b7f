#pragma once

#include "ui/description.h"

namespace ui {

// The start operation: makes `root` the content of the application's window,
// builds it and shows the first frame. Returns at once; the host's event loop
// then delivers input to the controls. Starting again replaces the old root.
void start(const Description& root);

}  // namespace ui
