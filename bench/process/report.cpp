/*
 * Collects the figures of single runs and turns them into a raw tab-separated table, a Markdown
 * table of medians and a tab-separated summary. The caller writes the header once, then for each
 * run the round and program name, after which keep completes that line and stores the figures
 * under the program. report reads those lists back by program name, and an empty list there means
 * the figure was not measured. The metrics and shown arrays fix the column order, so the header
 * and the rows must both walk them in the same sequence.
 */
#include "report.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <utility>

namespace bench {

namespace {

struct Metric {
  // Both the key looked up in a Sample and the column name in the raw table, so it must match what
  // the runs record.
  const char* key;
  const char* label;
  const char* unit;
  double target;  // the largest acceptable ratio to the baseline; <0: absolute zero
};

// Order matters beyond the columns: targets given in the options replace these by position, the
// first going to start_ms. A target of 0 means the figure is shown but not judged.
constexpr std::array<Metric, 6> metrics{{
    {"start_ms", "exec to first frame", "ms", 0.8},
    {"cpu_ms", "CPU to first frame", "ms", 0.8},
    {"rss_kib", "RSS at rest", "KiB", 0.9},
    {"pss_kib", "PSS at rest", "KiB", 0},
    {"wakeups_per_s", "wake-ups at rest", "1/s", -1},
    {"press_ms", "click to new count on screen", "ms", 1.0},
}};

// What each run records besides the figures: what its first frame showed.
constexpr std::array<const char*, 3> shown = {"width_px", "height_px", "font"};

// The target as the table says it, and whether the figure meets it.
std::pair<std::string, std::string> verdict(const Metric& m, double median, double ratio) {
  // The unrounded ratio is compared: 0.8004 against 0.8 prints as 0.800x and still gets "NO".
  if (m.target > 0) {
    std::ostringstream text;
    text.precision(2);
    text << "<= " << std::fixed << m.target << 'x';
    return {text.str(), ratio <= m.target ? "yes" : "NO"};
  }
  // Here the measured program's own median has to be exactly zero; the ratio plays no part.
  if (m.target < 0) {
    return {"0 /s", median == 0 ? "yes" : "NO"};
  }
  return {"-", "-"};
}

// What the first frames showed: each program's runs drawn in the reading settings'
// font, and on X11 the window's size.
void reportFollowing(const Options& options, const std::string& font, Results& results) {
  std::printf("\nFirst frames drawn in %s:", font.c_str());
  for (const Program& program : options.programs) {
    const std::vector<double>& drawn = results[program.name]["font"];
    std::printf(" %s %ld of %zu;", program.name.c_str(),
                std::count(drawn.begin(), drawn.end(), 1.0), drawn.size());
  }
  if (options.wayland.empty()) {
    std::printf(" window at the first frame:");
    for (const Program& program : options.programs) {
      std::printf(" %s %.0fx%.0f;", program.name.c_str(), median(results[program.name]["width_px"]),
                  median(results[program.name]["height_px"]));
    }
  }
  std::printf("\n");
}

}  // namespace

// Takes its own copy, so sorting leaves the caller's run order alone. An empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // With an even count the two middle values are averaged: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void writeRawHeader(std::ostream& raw) {
  raw << "round\tprogram";
  for (const Metric& m : metrics) {
    raw << '\t' << m.key;
  }
  for (const char* key : shown) {
    raw << '\t' << key;
  }
  raw << '\n';
}

void keep(const Sample& sample, std::map<std::string, std::vector<double>>& figures,
          std::ostream& raw) {
  for (const Metric& m : metrics) {
    const auto found = sample.find(m.key);
    const double value = found == sample.end() ? 0 : found->second;
    // A figure the run lacks is written as 0 to keep the raw columns aligned, but stays out of the
    // lists so that it cannot pull the median down.
    if (found != sample.end()) {
      figures[m.key].push_back(value);
    }
    raw << '\t' << value;
  }
  for (const char* key : shown) {
    // Unlike the metrics, these keys are required: at() throws if the sample lacks one.
    figures[key].push_back(sample.at(key));
    raw << '\t' << sample.at(key);
  }
  raw << '\n';
}

void report(const Options& options, const std::string& font, Results& results,
            std::ostream& summary) {
  // Needs at least one program. Those between the first and the last get a column of medians but
  // take no part in the ratio.
  const std::string& measured = options.programs.front().name;
  const std::string& baseline = options.programs.back().name;
  const char* settings = options.settings ? ", the reading settings" : "";
  if (options.wayland.empty()) {
    std::printf(
        "%s%s: medians of %d interleaved rounds (%d clicks a run), each on a fresh Xvfb\n\n",
        options.desktop ? "Desktop session (GNOME, session bus)"
                        : "Bare X server (no desktop, no session bus)",
        settings, options.rounds, options.clicks);
  } else {
    std::printf("%s%s: medians of %d interleaved rounds, each on a fresh headless %s\n\n",
                options.desktop ? "Wayland desktop session (GNOME's variables, session bus)"
                                : "Bare Wayland compositor (no desktop, no session bus)",
                settings, options.rounds, options.wayland.c_str());
  }
  summary << "key\tfigure\tunit\t" << measured << '\t' << baseline << "\tratio\ttarget\n";
  std::string header = "| figure |";
  std::string rule = "|---|";
  for (const Program& program : options.programs) {
    header += " " + program.name + " |";
    rule += "---:|";
  }
  // Completes both lines with the ratio, target and met columns; two programs make six columns in
  // all.
  std::printf("%s ratio | target | met |\n%s---:|---|---|\n", header.c_str(), rule.c_str());
  for (std::size_t i = 0; i < metrics.size(); ++i) {
    // A copy, because the target may be replaced while the shared table is constant.
    Metric m = metrics.at(i);
    if (i < options.targets.size()) {
      m.target = options.targets[i];
    }
    std::printf("| %s (%s) |", m.label, m.unit);
    // The measured program alone decides this. The row keeps its full number of cells, and the
    // summary gets no line for the figure.
    if (results[measured][m.key].empty()) {
      for (std::size_t p = 0; p < options.programs.size(); ++p) {
        std::printf(" - |");
      }
      std::printf(" - | not measured | - |\n");
      continue;
    }
    for (const Program& program : options.programs) {
      std::printf(" %.1f |", median(results[program.name][m.key]));
    }
    const double a = median(results[measured][m.key]);
    const double b = median(results[baseline][m.key]);
    // A baseline of zero gives 0 rather than a division by zero. Otherwise 80 against 100 gives
    // 0.8, printed as 0.800x.
    const double ratio = b != 0 ? a / b : 0;
    const auto [target, met] = verdict(m, a, ratio);
    std::printf(" %.3fx | %s | %s |\n", ratio, target.c_str(), met.c_str());
    // The summary carries the target as a plain number, so -1 and 0 appear as such, not as the
    // table's wording.
    summary << m.key << '\t' << m.label << '\t' << m.unit << '\t' << a << '\t' << b << '\t' << ratio
            << '\t' << m.target << '\n';
  }
  reportFollowing(options, font, results);
}

}  // namespace bench
