#pragma once

// What a run of the benchmark is told on its command line (main.cpp says
// what each option means).

#include <string>
#include <vector>

namespace bench {

struct Program {
  std::string name;
  std::string path;
};

struct Options {
  int rounds = 7;
  int clicks = 10;
  bool startOnly = false;  // quicker, for exploring start-up alone
  bool desktop = false;
  bool settings = false;        // the desktop session gives the reading settings
  std::string wayland;          // the headless compositor, or empty for Xvfb
  std::vector<double> targets;  // ratio targets in place of the X11 ones, in metrics' order
  std::string out;
  std::string summary;
  // The measured program first, the baseline that ratios are taken against last.
  std::vector<Program> programs;
};

// Reads the command line, or fails with the usage.
Options parse(int argc, char** argv);

}  // namespace bench
