#include "measuring.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "basics.h"
#include "children.h"
#include "desktop_session.h"
#include "displays.h"
#include "frame_watcher.h"
#include "page_geometry.h"
#include "process_sampling.h"

namespace bench {

namespace {

// Waits for the first frame that shows the page; says whether it came.
bool waitForPage(FrameWatcher& watcher, Clock::time_point started) {
  while (msSince(started) < 15000 && !watcher.gone()) {
    if (watcher.nextFrame(50) && watcher.showsPage()) {
      return true;
    }
  }
  return false;
}

// At rest: a full second after the first frame and 500 ms without a new frame.
void waitForRest(FrameWatcher& watcher) {
  const Clock::time_point shownAt = Clock::now();
  Clock::time_point lastFrame = shownAt;
  while ((msSince(shownAt) < 1000 || msSince(lastFrame) < 500) && msSince(shownAt) < 10000) {
    if (watcher.nextFrame(100)) {
      lastFrame = Clock::now();
    }
  }
}

// Lets `ms` pass, the watcher taking in what comes meanwhile (the program's log is
// read, so that it never waits to write it).
void idle(FrameWatcher& watcher, double ms) {
  const Clock::time_point from = Clock::now();
  while (msSince(from) < ms) {
    watcher.nextFrame(ms - msSince(from));
  }
}

// Presses: the pointer comes to rest on the button (its hover repaint done, before
// the tooltip's delay), then a real click, timed to the frame whose body differs from
// the one before; then the pointer leaves again.
std::vector<double> timePresses(FrameWatcher& watcher, Pointer& pointer, int clicks) {
  const auto [width, height] = watcher.windowSize().value_or(std::pair{0, 0});
  const int buttonX = width - buttonMargin - buttonSize / 2;
  const int buttonY = height - buttonMargin - buttonSize / 2;
  std::vector<double> presses;
  for (int i = 0; i < clicks; ++i) {
    pointer.moveTo(buttonX, buttonY);
    idle(watcher, 250);
    const std::vector<std::uint32_t> reference = pointer.body();
    const Clock::time_point clicked = Clock::now();
    pointer.click();
    bool changed = false;
    while (!changed && msSince(clicked) < 5000) {
      changed = watcher.nextFrame(50) && pointer.body() != reference;
    }
    if (!changed) {
      break;
    }
    presses.push_back(msSince(clicked));
    pointer.moveTo(width / 2, topBarHeight / 2);
    idle(watcher, 250);
  }
  return presses;
}

// What the first frame showed of the desktop's settings: whether its text was drawn
// in the reading settings' font, and on X11 the window's size. In a session that
// gives the settings, the measured program and the baseline must both have followed
// them, or the comparison would not be fair.
void recordFollowing(Sample& sample, const Program& program, const Options& options,
                     const ReadingSettings& reading, pid_t pid,
                     std::optional<std::pair<int, int>> size) {
  sample["width_px"] = size ? size->first : 0;
  sample["height_px"] = size ? size->second : 0;
  sample["font"] = maps(pid, "/" + reading.fontFile) ? 1 : 0;
  if (options.settings && sample["font"] == 0 &&
      (program.name == options.programs.front().name ||
       program.name == options.programs.back().name)) {
    fail(program.name + " did not draw its first frame in the desktop's font (" + reading.font +
         "): the comparison would not be fair");
  }
}

std::optional<Sample> measure(const Program& program, const Options& options,
                              const ReadingSettings& reading, const SessionDirs& dirs) {
  const std::unique_ptr<DisplayServer> display =
      options.wayland.empty() ? DisplayServer::startXvfb()
                              : DisplayServer::startCompositor(options.wayland);
  // The watcher goes before its display, and the session before the watcher.
  const std::unique_ptr<FrameWatcher> watcher =
      display->wayland() ? watchWaylandLog() : watchX11(display->name());
  std::unique_ptr<DesktopSession> session;
  if (options.desktop) {
    session = std::make_unique<DesktopSession>(*display, options.settings, reading, dirs);
  }
  std::vector<std::string> env = {display->variable()};
  for (std::string& variable : watcher->programVariables()) {
    env.push_back(std::move(variable));
  }
  if (session != nullptr) {
    for (std::string& variable : session->programVariables()) {
      env.push_back(std::move(variable));
    }
  } else if (display->wayland()) {
    // Qt chooses Wayland itself in a desktop session (XDG_SESSION_TYPE); a bare
    // compositor has to be named.
    env.emplace_back("QT_QPA_PLATFORM=wayland");
  }

  Sample sample;
  const Clock::time_point started = Clock::now();
  const StopOnExit running{launch(program.path, env, dirs.runtime(), watcher->programStderr())};
  watcher->programStarted();
  const pid_t pid = running.pid;

  if (!waitForPage(*watcher, started)) {
    std::fprintf(stderr, "%s: %s\n", program.name.c_str(), watcher->neverShown());
    return std::nullopt;
  }
  sample["start_ms"] = msSince(started);
  sample["cpu_ms"] = cpuMs(pid);
  recordFollowing(sample, program, options, reading, pid, watcher->windowSize());
  if (options.startOnly) {
    return sample;
  }

  waitForRest(*watcher);
  sample["rss_kib"] = static_cast<double>(smapsField(pid, "Rss"));
  sample["pss_kib"] = static_cast<double>(smapsField(pid, "Pss"));
  const long before = contextSwitches(pid);
  idle(*watcher, 5000);
  sample["wakeups_per_s"] = static_cast<double>(contextSwitches(pid) - before) / 5.0;

  // A headless compositor has no input devices: no click is timed there.
  if (Pointer* pointer = watcher->pointer()) {
    const std::vector<double> presses = timePresses(*watcher, *pointer, options.clicks);
    if (static_cast<int>(presses.size()) < options.clicks) {
      std::fprintf(stderr, "%s: a click never changed the count\n", program.name.c_str());
    }
    if (!presses.empty()) {
      sample["press_ms"] = median(presses);
    }
  }
  return sample;
}

}  // namespace

Results runRounds(const Options& options, const ReadingSettings& reading, std::ostream& raw) {
  const SessionDirs dirs;
  Results results;
  writeRawHeader(raw);
  for (int round = 1; round <= options.rounds; ++round) {
    for (const Program& program : options.programs) {
      const std::optional<Sample> sample = measure(program, options, reading, dirs);
      if (!sample) {
        fail(program.name + " failed in round " + std::to_string(round));
      }
      raw << round << '\t' << program.name;
      keep(*sample, results[program.name], raw);
      const auto press = sample->find("press_ms");
      std::fprintf(stderr, "round %d/%d %-12s start %6.1f ms  cpu %6.1f ms  press %5.1f ms\n",
                   round, options.rounds, program.name.c_str(), sample->at("start_ms"),
                   sample->at("cpu_ms"), press == sample->end() ? 0.0 : press->second);
    }
  }
  return results;
}

}  // namespace bench
