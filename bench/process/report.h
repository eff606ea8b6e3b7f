#pragma once

// The figures that the runs record, and how they are reported: the raw table of every
// run, the table of medians with each ratio to the baseline against its target, the
// summary that bench/chart.sh draws, and what the first frames showed.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "options.h"

namespace bench {

// One run's figures and what its first frame showed, by key ("start_ms", "font").
using Sample = std::map<std::string, double>;
// Every run's, by program and key.
using Results = std::map<std::string, std::map<std::string, std::vector<double>>>;

double median(std::vector<double> values);

// The raw table's header line.
void writeRawHeader(std::ostream& raw);
// Adds a run's figures to the program's, and to the line of `raw` that names it.
void keep(const Sample& sample, std::map<std::string, std::vector<double>>& figures,
          std::ostream& raw);

// The table of medians on standard output, every program's, the ratio the measured
// program's over the baseline's; the same as tab-separated `summary`; then what the
// first frames showed, and whether they were in `font`.
void report(const Options& options, const std::string& font, Results& results,
            std::ostream& summary);

}  // namespace bench
