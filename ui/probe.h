#pragma once

#include <cstdint>

namespace ui {

// Counters of the work that the layer does, for tests and benchmarks to prove
// that a press costs one rebuild and one changed setting. Plain integers on the
// one UI thread; cheaper than the branch it would take to switch them off.
struct Probe {
  std::uint64_t flushes = 0;          // frames' worth of rebuilds
  std::uint64_t rebuilds = 0;         // build calls on composed or stateful kinds
  std::uint64_t widgetsCreated = 0;   // controls realised anew (a widget, layout or painting)
  std::uint64_t widgetsReplaced = 0;  // realised controls dropped for another kind
  // Settings brought to a realised control: one per field of a description that
  // changed (or per theme applied), however many Qt setters it takes.
  std::uint64_t propertiesSet = 0;
};

Probe& probe();

}  // namespace ui
