/*
 * Turns the command line into an Options. Flags may come in any order, a flag's value is the
 * argument after it, and an argument that matches no flag but holds an equals sign names a
 * program. Programs keep the order given, since the first and the last have roles of their own.
 * The checks run once everything is read, so --settings may stand before --desktop.
 */
#include "options.h"

#include <unistd.h>

#include <sstream>

#include "basics.h"

namespace bench {

namespace {

void check(const Options& options) {
  if (options.settings && !options.desktop) {
    fail("--settings are a desktop session's: give --desktop too");
  }
  if (options.programs.size() < 2 || options.rounds < 1) {
    fail("give the measured program first and the baseline last, as NAME=PROGRAM");
  }
  for (const Program& program : options.programs) {
    // Tested before any round starts, so a mistyped path does not cost the runs that would come
    // before it.
    if (access(program.path.c_str(), X_OK) != 0) {
      fail(program.path + ": not an executable");
    }
  }
}

}  // namespace

Options parse(int argc, char** argv) {
  Options options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A flag that stands last without its value matches no branch of its own and ends at the usage
    // message.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--rounds" && hasValue) {
      options.rounds = std::stoi(args[++i]);
    } else if (arg == "--clicks" && hasValue) {
      options.clicks = std::stoi(args[++i]);
    } else if (arg == "--desktop") {
      options.desktop = true;
    } else if (arg == "--settings") {
      options.settings = true;
    } else if (arg == "--start-only") {
      options.startOnly = true;
    } else if (arg == "--wayland" && hasValue) {
      options.wayland = args[++i];
    } else if (arg == "--targets" && hasValue) {
      // START,CPU,RSS: the ratio targets of the first three figures.
      std::istringstream list(args[++i]);
      // "0.5,0.6,0.7" gives three targets in that order.
      for (std::string value; std::getline(list, value, ',');) {
        options.targets.push_back(std::stod(value));
      }
    } else if (arg == "--out" && hasValue) {
      options.out = args[++i];
    } else if (arg == "--summary" && hasValue) {
      options.summary = args[++i];
    } else if (const auto eq = arg.find('='); eq != std::string::npos) {
      // Split at the first equals sign, so the path may hold more of them: "a=/opt/x=y" is program
      // a at /opt/x=y.
      options.programs.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
    } else {
      fail(
          "usage: corvale-process-bench [--rounds N] [--clicks N] [--desktop [--settings]]"
          " [--start-only]"
          " [--wayland weston|sway] [--targets START,CPU,RSS] [--out RAW.tsv]"
          " [--summary MEDIANS.tsv] NAME=PROGRAM...");
    }
  }
  check(options);
  return options;
}

}  // namespace bench
