#pragma once

#include <cstdint>

namespace ui {

// Counters of the work that the layer does, for tests and benchmarks to prove
// that a press costs one rebuild and one setting applied. Plain integers on the
// one UI thread; cheaper than the branch it would take to switch them off.
struct Probe {
  std::uint64_t flushes = 0;           // frames' worth of rebuilds
  std::uint64_t rebuilds = 0;          // build calls on composed or stateful kinds
  std::uint64_t controlsRealised = 0;  // controls realised anew: widgets, layouts, paintings
  std::uint64_t controlsReplaced = 0;  // realised controls dropped for another kind
  // Settings brought to a realised control: one per field of a description that
  // changed (or per theme applied), however many Qt setters it takes.
  std::uint64_t settingsApplied = 0;
  // Walks of a window in reading order, which thread its focus chain and order
  // the children that a screen reader lists.
  std::uint64_t readingOrderWalks = 0;
  // Themes worked out anew for the user's reading settings (Theme::forReading).
  std::uint64_t themesForReading = 0;
};

Probe& probe();

}  // namespace ui
