// Whole-process benchmark: starts each program on a fresh private Xvfb and watches
// it from outside, the way a user's screen sees it. Programs run interleaved
// (A B A B ...) so that drift in the machine's load hits both alike.
//
//   corvale-process-bench [--rounds N] [--clicks N] [--desktop [--settings]] [--start-only]
//                         [--wayland weston|sway] [--targets START,CPU,RSS]
//                         [--out RAW.tsv] [--summary MEDIANS.tsv] NAME=PROGRAM...
//
// Without --desktop the programs run on a bare X server with no session bus (an
// X11 session over ssh, a kiosk, CI); with it, in a desktop session's setting: a
// GNOME desktop named in XDG_CURRENT_DESKTOP, a private session bus and the desktop
// portal already running on it. With --settings the session also gives a low-vision
// user's reading settings (a larger interface font, a steady caret) as a GNOME
// desktop does: in dconf, through the portal, and on X11 through an XSETTINGS
// manager.
//
// With --wayland the display is a fresh headless Wayland compositor instead:
// Weston's (which, like GNOME's, leaves title bars to the program) or sway's
// (which draws them itself). There the watcher is the program's own Wayland log
// (WAYLAND_DEBUG=client on its stderr, read as it is written): the first frame is
// the first commit of the window's surface with a buffer attached, "at rest" is
// 500 ms without a commit. A headless compositor has no input devices, so no
// click is timed there.
//
// The first program is the one measured, the last the baseline that ratios are
// taken against. Per run it records:
//   start_ms      exec to the first frame on screen that shows the page: the window
//                 is mapped and its pixels show the top bar's blue and the body's text
//   cpu_ms        CPU time of all the process's threads up to that frame
//   rss_kib/pss_kib   at rest, from /proc/PID/smaps_rollup
//   wakeups_per_s context switches of all threads per second, at rest, over 5 s
//   press_ms      a real X click on the action button to the frame that shows the
//                 new count (median of the run's clicks)
// and what its first frame showed: whether the text was drawn in the reading
// settings' font, and on X11 the window's size.

#include <sys/prctl.h>

#include <fstream>
#include <sstream>

#include "measuring.h"
#include "options.h"
#include "reading_settings.h"
#include "report.h"

int main(int argc, char** argv) {
  const bench::Options options = bench::parse(argc, argv);
  const bench::ReadingSettings reading = bench::readReadingSettings(CORVALE_READING_SETTINGS);
  // What the session's services leave behind when they end comes to this process
  // to collect, not to whatever runs as init.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::ostringstream raw;
  bench::Results results = bench::runRounds(options, reading, raw);
  std::ostringstream summary;
  bench::report(options, reading.font, results, summary);
  if (!options.out.empty()) {
    std::ofstream(options.out) << raw.str();
  }
  if (!options.summary.empty()) {
    std::ofstream(options.summary) << summary.str();
  }
  return 0;
}
