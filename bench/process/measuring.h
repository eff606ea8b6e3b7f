#pragma once

// The measuring protocol, one for every display: each program started once a round
// in the order given, on a fresh display (and desktop session), and watched from
// outside through a frame watcher (frame_watcher.h).

#include <ostream>

#include "options.h"
#include "reading_settings.h"
#include "report.h"

namespace bench {

// Runs every round; returns every run's figures and writes them as a table to `raw`.
Results runRounds(const Options& options, const ReadingSettings& reading, std::ostream& raw);

}  // namespace bench
