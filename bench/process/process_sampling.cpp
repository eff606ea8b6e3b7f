/*
 * Reads figures about running processes from /proc: CPU time and context switches summed over
 * threads, memory, mapped files and the process tree. Each call reads afresh and keeps nothing. A
 * process or thread that goes away meanwhile is no error: its file yields nothing and it adds
 * nothing to the result. The CPU and switch counts are running totals, so a rate takes two
 * readings and their difference.
 */
#include "process_sampling.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace bench {

namespace {

std::vector<std::string> tasksOf(pid_t pid) {
  std::vector<std::string> tasks;
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      if (entry->d_name[0] != '.') {
        tasks.push_back(dir + "/" + entry->d_name);
      }
    }
    closedir(d);
  }
  return tasks;
}

}  // namespace

double cpuMs(pid_t pid) {
  double ns = 0;
  for (const std::string& task : tasksOf(pid)) {
    std::ifstream in(task + "/schedstat");
    double run = 0;
    // The first number in schedstat is the thread's time on the CPU in nanoseconds: 2500000 comes
    // out as 2.5 ms.
    if (in >> run) {
      ns += run;
    }
  }
  return ns / 1e6;
}

long contextSwitches(pid_t pid) {
  long total = 0;
  for (const std::string& task : tasksOf(pid)) {
    std::ifstream in(task + "/status");
    std::string line;
    while (std::getline(in, line)) {
      // Both kinds are matched at the start of the line only, as the second name contains the
      // first.
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
      }
    }
  }
  return total;
}

long smapsField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    // The colon keeps "Pss" from matching longer names such as "Pss_Anon".
    if (line.rfind(field + ":", 0) == 0) {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  // Tells a field that could not be read from one that is 0.
  return -1;
}

bool maps(pid_t pid, const std::string& file) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(in, line)) {
    // A line of maps ends with the file's path, so only its end is compared; the size test keeps
    // the subtraction from wrapping round on shorter lines.
    if (line.size() >= file.size() &&
        line.compare(line.size() - file.size(), file.size(), file) == 0) {
      return true;
    }
  }
  return false;
}

// Collects the parent of every process in one pass, then walks down from root. The result leaves
// out root itself, and a parent comes before its own children.
std::vector<pid_t> descendantsOf(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  if (DIR* d = opendir("/proc")) {
    while (const dirent* entry = readdir(d)) {
      const auto pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
      std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
      std::string stat;
      // Names that are not numbers, such as "meminfo", come out of strtol as 0 and are skipped
      // here.
      if (pid <= 0 || !std::getline(in, stat)) {
        continue;
      }
      // "pid (command) state ppid ...": the command may hold spaces and parentheses.
      std::istringstream rest(stat.substr(stat.rfind(')') + 1));
      std::string state;
      pid_t parent = 0;
      if (rest >> state >> parent) {
        children.emplace(parent, pid);
      }
    }
    closedir(d);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> next = {root};
  while (!next.empty()) {
    const pid_t parent = next.back();
    next.pop_back();
    const auto [from, to] = children.equal_range(parent);
    for (auto it = from; it != to; ++it) {
      found.push_back(it->second);
      next.push_back(it->second);
    }
  }
  return found;
}

bool ended(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  // A process that has exited but is not yet collected still has a stat line, such as "12 (a b) Z
  // 1", and counts as ended too.
  return !std::getline(in, stat) || stat.substr(stat.rfind(')') + 1).rfind(" Z", 0) == 0;
}

}  // namespace bench
