#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "basics.h"
#include "frame_watcher.h"
#include "page_geometry.h"

namespace bench {

namespace {

// The page's own colours: the top bar's blue and the body's text. The bar is the
// blue family's 700 now and was its 500 before the page met AA contrast; either
// counts, so that an older build can be measured beside this one.
constexpr std::array<std::array<int, 3>, 2> barBlues = {{{0x19, 0x76, 0xd2}, {0x21, 0x96, 0xf3}}};

class X11FrameWatcher final : public FrameWatcher, public Pointer {
 public:
  explicit X11FrameWatcher(const std::string& display) {
    _dpy = XOpenDisplay(display.c_str());
    if (_dpy == nullptr) {
      fail("cannot open display " + display);
    }
    int error = 0;
    if (!XDamageQueryExtension(_dpy, &_damageEvent, &error)) {
      fail("the X server has no DAMAGE extension");
    }
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(_dpy, &error, &error, &major, &minor)) {
      fail("the X server has no XTEST extension");
    }
    // Every window mapped from here on is seen, the program's first among them.
    XSelectInput(_dpy, DefaultRootWindow(_dpy), SubstructureNotifyMask);
    XSync(_dpy, False);
  }
  X11FrameWatcher(const X11FrameWatcher&) = delete;
  X11FrameWatcher& operator=(const X11FrameWatcher&) = delete;
  X11FrameWatcher(X11FrameWatcher&&) = delete;
  X11FrameWatcher& operator=(X11FrameWatcher&&) = delete;
  ~X11FrameWatcher() override { XCloseDisplay(_dpy); }

  [[nodiscard]] std::vector<std::string> programVariables() const override { return {}; }
  [[nodiscard]] int programStderr() const override { return -1; }
  void programStarted() override {}

  bool nextFrame(double timeoutMs) override { return waitForEvents(timeoutMs) && drain(); }

  // The top bar's blue across the bar and the body's text below it.
  bool showsPage() override {
    if (_window == 0) {
      return false;
    }
    int blue = 0;
    for (const std::uint32_t p : area(8, topBarHeight - 8)) {
      const std::array<int, 3> rgb = {static_cast<int>(p >> 16U),
                                      static_cast<int>((p >> 8U) & 0xffU),
                                      static_cast<int>(p & 0xffU)};
      bool match = false;
      for (const auto& barBlue : barBlues) {
        bool same = true;
        for (std::size_t i = 0; i < rgb.size(); ++i) {
          same = same && std::abs(rgb[i] - barBlue[i]) <= 6;
        }
        match = match || same;
      }
      blue += match ? 1 : 0;
    }
    int ink = 0;
    for (const std::uint32_t p : area(topBarHeight, _height - buttonZone)) {
      ink += (p >> 16U) < 0x70 && ((p >> 8U) & 0xffU) < 0x70 && (p & 0xffU) < 0x70 ? 1 : 0;
    }
    return blue > _width * 20 && ink >= 50;
  }

  [[nodiscard]] bool gone() const override { return false; }
  [[nodiscard]] const char* neverShown() const override { return "the page never appeared"; }

  [[nodiscard]] std::optional<std::pair<int, int>> windowSize() const override {
    return std::pair{_width, _height};
  }
  Pointer* pointer() override { return this; }

  void moveTo(int x, int y) override {
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(_dpy, _window, DefaultRootWindow(_dpy), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(_dpy, -1, rootX, rootY, CurrentTime);
    XFlush(_dpy);
  }

  void click() override {
    XTestFakeButtonEvent(_dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(_dpy, 1, False, CurrentTime);
    XFlush(_dpy);
  }

  std::vector<std::uint32_t> body() override {
    return area(topBarHeight, _height - buttonZone, _width / 4, _width * 3 / 4);
  }

 private:
  // Waits for X events up to `timeoutMs`; says whether any arrived.
  bool waitForEvents(double timeoutMs) {
    if (XPending(_dpy) > 0) {
      return true;
    }
    pollfd fd{ConnectionNumber(_dpy), POLLIN, 0};
    return poll(&fd, 1, static_cast<int>(std::max(0.0, timeoutMs))) > 0 && XPending(_dpy) > 0;
  }

  // Handles queued events; says whether the watched window was damaged.
  bool drain() {
    bool damaged = false;
    while (XPending(_dpy) > 0) {
      XEvent event;
      XNextEvent(_dpy, &event);
      if (event.type == MapNotify && _window == 0 && !event.xmap.override_redirect) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(_dpy, event.xmap.window, &attributes) && attributes.width >= 200 &&
            attributes.height >= 200) {
          watch(event.xmap.window);
          damaged = true;  // it may have drawn before the damage object existed
        }
      } else if (event.type == _damageEvent + XDamageNotify) {
        XDamageSubtract(_dpy, _damage, None, None);
        damaged = true;
      }
    }
    return damaged;
  }

  void watch(Window window) {
    _window = window;
    XWindowAttributes attributes;
    XGetWindowAttributes(_dpy, window, &attributes);
    _width = attributes.width;
    _height = attributes.height;
    _damage = XDamageCreate(_dpy, window, XDamageReportNonEmpty);
    XSync(_dpy, False);
  }

  // The pixels of rows [top, bottom) and columns [left, right) of the window,
  // 0xRRGGBB each. Copied row by row where the server's format allows: a per-pixel
  // call would make the watcher itself slow to notice a frame.
  std::vector<std::uint32_t> area(int top, int bottom, int left = 0, int right = -1) {
    if (right < 0) {
      right = _width;
    }
    const auto width = static_cast<unsigned>(right - left);
    const auto height = static_cast<unsigned>(bottom - top);
    std::vector<std::uint32_t> pixels;
    XImage* image = XGetImage(_dpy, _window, left, top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
      return pixels;
    }
    pixels.resize(static_cast<std::size_t>(width) * height);
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < image->height; ++y) {
      std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
      if (direct) {
        std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                    width * sizeof(std::uint32_t));
        for (unsigned x = 0; x < width; ++x) {
          row[x] &= 0xffffffU;
        }
      } else {
        for (int x = 0; x < image->width; ++x) {
          row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffU;
        }
      }
    }
    XDestroyImage(image);
    return pixels;
  }

  ::Display* _dpy = nullptr;
  int _damageEvent = 0;
  Window _window = 0;
  Damage _damage = 0;
  int _width = 0;
  int _height = 0;
};

}  // namespace

std::unique_ptr<FrameWatcher> watchX11(const std::string& display) {
  return std::make_unique<X11FrameWatcher>(display);
}

}  // namespace bench
