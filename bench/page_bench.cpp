// Micro-benchmarks of the layer's own work, each beside the hand-written Qt
// program's equivalent: one press up to its Qt property change (no painting: the
// windows are never shown), a full build of the page's description, and mounting
// the whole tree. Run offscreen.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/main.h"
#include "baseline/window.h"
#include "offscreen_benchmarks.h"
#include "ui/build_context.h"
#include "ui/controls.h"
#include "ui/probe.h"
#include "ui/qt/tree/element_tree.h"
#include "ui/state_object.h"

namespace {

// The page mounted as the application mounts it, with its controls at hand.
struct MountedPage {
  ui::qt::ElementTree tree{app::MyApp{}};
  QAbstractButton* button = tree.window()->findChild<QAbstractButton*>();

  // A press as Qt delivers it: the button's clicked signal, the update request,
  // then the rebuild that runs before the next frame, and whatever Qt posted in
  // response (the label's layout request).
  void press() {
    button->click();
    tree.flush();
    QCoreApplication::sendPostedEvents();
  }
};

void settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::sendPostedEvents();
}

void pressCorvale(benchmark::State& state) {
  MountedPage page;
  settle();
  const ui::Probe before = ui::probe();
  for (auto _ : state) {
    page.press();
  }
  const auto presses = static_cast<double>(state.iterations());
  state.counters["rebuilds/press"] =
      static_cast<double>(ui::probe().rebuilds - before.rebuilds) / presses;
  state.counters["props/press"] =
      static_cast<double>(ui::probe().settingsApplied - before.settingsApplied) / presses;
  state.counters["widgets/press"] =
      static_cast<double>(ui::probe().controlsRealised - before.controlsRealised) / presses;
}
BENCHMARK(pressCorvale);

void pressBaseline(benchmark::State& state) {
  baseline::Window window;
  settle();
  for (auto _ : state) {
    window.button()->click();
    QCoreApplication::sendPostedEvents();
  }
}
BENCHMARK(pressBaseline);

// The descriptions that one rebuild of the whole page makes: the shell's and the
// home page's.
// The home page's state object is mounted as its element mounts it, with a
// target that takes no rebuild request (building makes none).
struct NoRebuilds final : ui::RebuildTarget {
  void markNeedsRebuild() override {}
};

void buildPage(benchmark::State& state) {
  NoRebuilds target;
  const ui::BuildContext context = ui::BuildContext::root();
  const ui::Description root = app::MyApp{}.build(context);
  const ui::MountedState home(root.as<ui::ApplicationShell>()->home, target);
  for (auto _ : state) {
    ui::Description shell = app::MyApp{}.build(context);
    ui::Description body = home.build(context);
    benchmark::DoNotOptimize(shell);
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(buildPage);

// From the root description to every widget made, laid out and ready to show;
// tearing down is not timed.
void mountCorvale(benchmark::State& state) {
  for (auto _ : state) {
    auto tree = std::make_unique<ui::qt::ElementTree>(app::MyApp{});
    benchmark::DoNotOptimize(tree->window());
    state.PauseTiming();
    tree.reset();
    settle();
    state.ResumeTiming();
  }
}
BENCHMARK(mountCorvale)->Unit(benchmark::kMicrosecond);

void mountBaseline(benchmark::State& state) {
  for (auto _ : state) {
    auto window = std::make_unique<baseline::Window>();
    benchmark::DoNotOptimize(window.get());
    state.PauseTiming();
    window.reset();
    settle();
    state.ResumeTiming();
  }
}
BENCHMARK(mountBaseline)->Unit(benchmark::kMicrosecond);

// A million presses leave memory flat: the resident set before and after, and the
// count on screen to prove that they all landed.
void millionPresses(benchmark::State& state) {
  constexpr int presses = 1'000'000;
  for (auto _ : state) {
    MountedPage page;
    settle();
    for (int i = 0; i < 10'000; ++i) {  // warm every allocator pool first
      page.press();
    }
    const long before = residentKib();
    for (int i = 0; i < presses; ++i) {
      page.press();
    }
    const long after = residentKib();
    state.counters["rss_before_kib"] = static_cast<double>(before);
    state.counters["rss_growth_kib"] = static_cast<double>(after - before);
    bool counted = false;
    for (const QLabel* label : page.tree.window()->findChildren<QLabel*>()) {
      counted = counted || label->text() == QString::number(presses + 10'000);
    }
    if (!counted) {
      state.SkipWithError("the count on screen is not the number of presses");
    }
  }
}
BENCHMARK(millionPresses)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runOffscreenBenchmarks(argc, argv);
}
