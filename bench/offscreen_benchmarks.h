#pragma once

// The main of an in-process benchmark: Google Benchmark's, with the Qt application
// that the benchmarked widgets need, offscreen unless the caller chose a platform
// (no display is needed), in the style the page uses.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStyleFactory>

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
