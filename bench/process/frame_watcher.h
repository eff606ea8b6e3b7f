#pragma once

// What watches the measured program's window from outside, the way a user's screen
// sees it, on whichever display the run has: it says when a new frame of the window
// is on screen and whether the frame shows the page, and, where the display takes
// real input, clicks the window and reads its pixels. The measuring protocol
// (measuring.cpp) is written against this alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Real clicks on the window, and its pixels to see what they did.
class Pointer {
 public:
  Pointer() = default;
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;
  Pointer(Pointer&&) = delete;
  Pointer& operator=(Pointer&&) = delete;
  virtual ~Pointer() = default;

  // To (x, y) in the window's coordinates.
  virtual void moveTo(int x, int y) = 0;
  virtual void click() = 0;
  // The middle of the body, between the top bar and the button's corner: where the
  // count is, and nothing else that a click changes. 0xRRGGBB each.
  virtual std::vector<std::uint32_t> body() = 0;
};

class FrameWatcher {
 public:
  FrameWatcher() = default;
  FrameWatcher(const FrameWatcher&) = delete;
  FrameWatcher& operator=(const FrameWatcher&) = delete;
  FrameWatcher(FrameWatcher&&) = delete;
  FrameWatcher& operator=(FrameWatcher&&) = delete;
  virtual ~FrameWatcher() = default;

  // What the program's environment needs for the watcher to see its frames.
  [[nodiscard]] virtual std::vector<std::string> programVariables() const = 0;
  // Where the program's stderr goes; -1: where the benchmark's goes.
  [[nodiscard]] virtual int programStderr() const = 0;
  // The program has started: what the watcher handed it is the program's alone.
  virtual void programStarted() = 0;

  // Waits up to `timeoutMs` for news of the window; says whether a new frame of it
  // came.
  virtual bool nextFrame(double timeoutMs) = 0;
  // Whether the window's frame on screen now shows the page.
  virtual bool showsPage() = 0;
  // Whether no frame can come any more: the program is seen to have gone.
  [[nodiscard]] virtual bool gone() const = 0;
  // What a run says whose page never came.
  [[nodiscard]] virtual const char* neverShown() const = 0;

  // The window's size now, where the display says it before the program could have
  // been told one (a Wayland compositor may size the window before its first frame).
  [[nodiscard]] virtual std::optional<std::pair<int, int>> windowSize() const = 0;
  // Real input, where the display takes it; null on a headless Wayland compositor,
  // which has no input devices.
  virtual Pointer* pointer() = 0;
};

// On X11: the window that the program maps, through the X server. DAMAGE says when
// to look, GetImage what is there; a frame shows the page once its pixels show the
// top bar's blue and the body's text. XTEST clicks. (x11_frame_watcher.cpp)
std::unique_ptr<FrameWatcher> watchX11(const std::string& display);

// On Wayland: the program's own Wayland log (WAYLAND_DEBUG=client on its stderr,
// read as libwayland writes it). A frame is a commit of a surface with a buffer
// attached since its last commit; the first one is the page's first frame.
// (wayland_frame_watcher.cpp)
std::unique_ptr<FrameWatcher> watchWaylandLog();

}  // namespace bench
