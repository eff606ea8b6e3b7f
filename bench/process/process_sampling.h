#pragma once

// What the benchmark reads of a process from /proc, from outside it: its CPU time,
// its memory, how often it was woken, which files it maps, and the processes below
// it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// Milliseconds on a CPU, all threads (schedstat's first field is exact, unlike the
// clock ticks of /proc/PID/stat).
double cpuMs(pid_t pid);

// Voluntary and involuntary context switches, all threads.
long contextSwitches(pid_t pid);

// A field of /proc/PID/smaps_rollup ("Rss", "Pss") in KiB; -1 where it is missing.
long smapsField(pid_t pid, const std::string& field);

// Whether the process maps a file whose path ends in `file`: FreeType maps each
// font file that text is drawn from.
bool maps(pid_t pid, const std::string& file);

// Every process below `root` (children, their children, ...).
std::vector<pid_t> descendantsOf(pid_t root);

// Gone, or ended and waiting for a parent to collect it.
bool ended(pid_t pid);

}  // namespace bench
