#pragma once

#include "ui/description.h"

namespace ui {

// The start operation: makes `root` the content of the application's window,
// builds it and shows the first frame. Returns at once; the host's event loop
// then delivers input to the controls. Starting again replaces the old root.
// Stops the program when no host has been made.
void start(const Description& root);

// What `start` hands the root to: the host, which installs itself while it
// exists.
class Starter {
 public:
  virtual void start(const Description& root) = 0;

 protected:
  ~Starter() = default;
};

// Makes `starter` the one that `start` reaches.
void installStarter(Starter* starter);
// Stops `start` reaching `starter`, if it still does: a starter that goes calls
// this, and leaves a newer one in place.
void uninstallStarter(Starter* starter);

}  // namespace ui
