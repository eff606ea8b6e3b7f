/*
 * Forwards a root to the starter installed last.
 */
#include "ui/start.h"

#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// Not owned, so a starter must be uninstalled before it is destroyed, or this dangles.
Starter* current = nullptr;

}  // namespace

void installStarter(Starter* starter) {
  current = starter;
}

void uninstallStarter(Starter* starter) {
  if (current == starter) {
    current = nullptr;
  }
}

void start(const Description& root) {
  if (current == nullptr) {
    std::fputs("ui::start: no host; make the host before starting\n", stderr);
    std::abort();
  }
  current->start(root);
}

}  // namespace ui
