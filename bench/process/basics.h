#pragma once

// What every part of the whole-process benchmark uses: the clock it times with, and
// how it gives up (with a message, and a status that scripts/bench stops on).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] inline void fail(const std::string& message) {
  std::fprintf(stderr, "corvale-process-bench: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace bench
