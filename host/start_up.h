#pragma once

namespace host {

struct CommandLine;

// What corvale-demo does around making its Qt application: a clear message and
// exit 1 where no window can be opened, and the start-up work that Qt does by
// default and this page does not need (each cut yields to a setting that the
// user made; docs/performance.md has the figures). Made before the host, told
// once the host has made the application.
class StartUp {
 public:
  StartUp(int argc, char** argv, const CommandLine& commandLine);
  StartUp(const StartUp&) = delete;
  StartUp& operator=(const StartUp&) = delete;
  ~StartUp() = default;

  // The application exists: the messages that Qt held back go out as warnings
  // (whatever their type and category were), and later ones go out as usual.
  void applicationMade();
};

}  // namespace host
