#pragma once

// What the in-process benchmarks share: their main (Google Benchmark's, with the Qt
// application that the benchmarked widgets need, offscreen unless the caller chose a
// platform, in the style the page uses) and the process's resident memory.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStyleFactory>
#include <fstream>
#include <string>

// The process's resident memory in KiB, as the kernel counts it; -1 where unknown.
inline long residentKib() {
  std::ifstream in("/proc/self/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Rss:", 0) == 0) {
      return std::stol(line.substr(4));
    }
  }
  return -1;
}

inline int runOffscreenBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  const QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
