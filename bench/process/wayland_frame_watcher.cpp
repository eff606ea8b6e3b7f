#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "basics.h"
#include "frame_watcher.h"

namespace bench {

namespace {

// The log travels through a pipe whose write end the program gets as its stderr.
// The read end outlives the program, so that it never writes into a closed pipe.
class WaylandFrameWatcher final : public FrameWatcher {
 public:
  WaylandFrameWatcher() {
    if (pipe2(_fds.data(), O_CLOEXEC) != 0) {
      fail("pipe failed");
    }
    fcntl(_fds[0], F_SETFL, O_NONBLOCK);
  }
  WaylandFrameWatcher(const WaylandFrameWatcher&) = delete;
  WaylandFrameWatcher& operator=(const WaylandFrameWatcher&) = delete;
  WaylandFrameWatcher(WaylandFrameWatcher&&) = delete;
  WaylandFrameWatcher& operator=(WaylandFrameWatcher&&) = delete;
  ~WaylandFrameWatcher() override {
    programStarted();
    close(_fds[0]);
  }

  [[nodiscard]] std::vector<std::string> programVariables() const override {
    return {"WAYLAND_DEBUG=client"};
  }
  [[nodiscard]] int programStderr() const override { return _fds[1]; }
  void programStarted() override {
    if (_fds[1] >= 0) {
      close(_fds[1]);
      _fds[1] = -1;
    }
  }

  // Reads what the program wrote, waiting up to `timeoutMs` for something.
  bool nextFrame(double timeoutMs) override {
    pollfd fd{_fds[0], POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::max(0.0, timeoutMs))) <= 0) {
      return false;
    }
    bool committed = false;
    std::array<char, 65536> buffer{};
    ssize_t n = 0;
    while ((n = ::read(_fds[0], buffer.data(), buffer.size())) > 0) {
      _pending.append(buffer.data(), static_cast<std::size_t>(n));
      for (std::size_t end = _pending.find('\n'); end != std::string::npos;
           end = _pending.find('\n')) {
        committed = line(std::string_view(_pending).substr(0, end)) || committed;
        _pending.erase(0, end + 1);
      }
    }
    _closed = _closed || n == 0;
    return committed;
  }

  // A commit with a buffer is the window's frame handed to the compositor: the
  // first is the page's first frame.
  bool showsPage() override { return true; }
  [[nodiscard]] bool gone() const override { return _closed; }
  [[nodiscard]] const char* neverShown() const override { return "no frame was committed"; }

  [[nodiscard]] std::optional<std::pair<int, int>> windowSize() const override {
    return std::nullopt;
  }
  Pointer* pointer() override { return nullptr; }

 private:
  // "-> wl_surface@12.attach(wl_buffer@30, 0, 0)", then "-> wl_surface@12.commit()";
  // libwayland writes the id after "#" from 1.23 on. Says whether the line commits a
  // frame.
  bool line(std::string_view text) {
    static constexpr std::string_view request = "-> wl_surface";
    const std::size_t at = text.find(request);
    if (at == std::string_view::npos) {
      return false;
    }
    const std::string_view rest = text.substr(at + request.size() + 1);
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
      return false;
    }
    const std::string surface(rest.substr(0, dot));
    const std::string_view call = rest.substr(dot + 1);
    if (call.rfind("attach(wl_buffer", 0) == 0) {
      _attached.push_back(surface);
    } else if (call.rfind("commit()", 0) == 0) {
      const auto found = std::find(_attached.begin(), _attached.end(), surface);
      if (found != _attached.end()) {
        _attached.erase(found);
        return true;
      }
    }
    return false;
  }

  std::array<int, 2> _fds{-1, -1};
  std::string _pending;
  std::vector<std::string> _attached;
  bool _closed = false;
};

}  // namespace

std::unique_ptr<FrameWatcher> watchWaylandLog() {
  return std::make_unique<WaylandFrameWatcher>();
}

}  // namespace bench
