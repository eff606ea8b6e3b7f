/*
 * Hands every caller the same mutable counters, so counts accumulate across callers.
 */
#include "ui/probe.h"

namespace ui {

Probe& probe() {
  static Probe counters;
  return counters;
}

}  // namespace ui
