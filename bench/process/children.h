#pragma once

// The processes that the benchmark starts: the display servers and the desktop
// session's services, the commands it runs to their end, and the measured programs.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace bench {

// Replaces this process with `argv`, in `env` when one is given (else the caller's).
[[noreturn]] void execute(std::vector<std::string> argv, std::vector<std::string>* env);

// Starts `argv` in `env` with its output thrown away; returns its pid.
pid_t startQuietly(const std::vector<std::string>& argv, std::vector<std::string> env);

// Starts a server that writes one line (its display, its address) to the file
// descriptor that `argv` names where it says "{fd}"; returns its pid and that line,
// or fails with `what` when it wrote none.
std::pair<pid_t, std::string> startAndReadLine(std::vector<std::string> argv, const char* what,
                                               std::vector<std::string>* env = nullptr);

// Runs a command to its end; returns its exit status and what it wrote to stdout.
std::pair<int, std::string> runToEnd(const std::vector<std::string>& argv,
                                     std::vector<std::string> env);

// Starts a measured program in a private runtime directory and nothing of the
// caller's Qt settings: the basics, then `sessionEnv`. Its stderr goes to
// `stderrFd` when that is given, else where the benchmark's goes.
pid_t launch(const std::string& path, const std::vector<std::string>& sessionEnv,
             const std::string& runtimeDir, int stderrFd);

// Asks the process to end, then makes it, and collects it.
void stop(pid_t pid);

// Ends a process when the run that started it ends, however it ends.
struct StopOnExit {
  explicit StopOnExit(pid_t process) : pid(process) {}
  StopOnExit(const StopOnExit&) = delete;
  StopOnExit& operator=(const StopOnExit&) = delete;
  StopOnExit(StopOnExit&&) = delete;
  StopOnExit& operator=(StopOnExit&&) = delete;
  ~StopOnExit() { stop(pid); }
  pid_t pid;
};

}  // namespace bench
