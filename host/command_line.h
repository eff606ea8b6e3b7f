#pragma once

#include <QString>

namespace host {

// corvale-demo's command line, read before anything needs a display: --help and
// --version answer and end the program, a mistake ends it with one line and exit
// status 2. The options that Qt takes in every program are accepted and left in
// argv for Qt; the two that decide which display is opened are kept here for
// the start-up's check.
struct CommandLine {
  QString platform;  // -platform NAME[:OPTIONS], empty when not given
  QString display;   // -display NAME (X11), empty when not given
};

// Reads argv. Returns only when the program is to start its window.
[[nodiscard]] CommandLine readCommandLine(int argc, char** argv);

}  // namespace host
