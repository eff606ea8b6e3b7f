/*
 * Starts a private display server as a child process, waits until programs can connect to it, and
 * ties its life to the object returned. Xvfb reports its display number through a descriptor,
 * while a compositor gets a new directory under /tmp, which is polled until its socket turns up
 * there. The object owns the process, and for a compositor the directory too, so destroying it
 * undoes both.
 */
#include "displays.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "basics.h"
#include "children.h"

namespace bench {

namespace {

// Gives the full path of an entry such as wayland-bench that has wayland-bench.lock beside it; the
// lock file itself is passed over. An empty result means that there is no socket yet, and the
// caller keeps polling.
std::string waylandSocketIn(const std::string& dir) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      const std::string path = std::string(dir).append("/").append(name);
      if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos &&
          access((path + ".lock").c_str(), F_OK) == 0) {
        found = path;
      }
    }
    closedir(d);
  }
  return found;
}

}  // namespace

DisplayServer::DisplayServer(pid_t pid, bool wayland, std::string name, std::string runtimeDir)
    : _pid(pid), _wayland(wayland), _name(std::move(name)), _runtimeDir(std::move(runtimeDir)) {}

std::unique_ptr<DisplayServer> DisplayServer::startXvfb() {
  auto [pid, number] = startAndReadLine(
      {"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
      "Xvfb did not start (is the xvfb package installed?)");
  // A reported number 99 becomes the name ":99". The empty runtime directory tells the destructor
  // that there is only a process to end.
  return std::unique_ptr<DisplayServer>(new DisplayServer(pid, false, ":" + number, {}));
}

std::unique_ptr<DisplayServer> DisplayServer::startCompositor(const std::string& kind) {
  std::string dir = "/tmp/corvale-bench-wl-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so dir is the real path only after this
  // call.
  if (mkdtemp(dir.data()) == nullptr) {
    fail("cannot make the compositor's runtime directory");
  }
  const char* path = std::getenv("PATH");
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir, "HOME=" + dir,
                                  "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin")};
  std::vector<std::string> argv;
  if (kind == "weston") {
    // Kiosk shell: the one window fills the output, and no shell client starts.
    argv = {
        "weston",        "--backend=headless-backend.so", "--shell=kiosk-shell.so", "--no-config",
        "--idle-time=0", "--socket=wayland-bench"};
  } else if (kind == "sway") {
    // The temporary stream is closed at the end of the statement, so the configuration is complete
    // on disk before sway starts.
    std::ofstream(dir + "/config") << "xwayland disable\n";
    argv = {"sway", "--config", dir + "/config"};
    env.insert(env.end(),
               {"WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"});
    // sway refuses to run as root.
    if (geteuid() == 0) {
      // mkdtemp gives the directory to its maker alone, here root; without the new owner sway
      // could not create its socket in it.
      if (chown(dir.c_str(), 65534, 65534) != 0) {
        fail("cannot give sway its runtime directory");
      }
      // setpriv drops the ids and groups and then becomes sway by exec, so the pid that is kept is
      // still the server's.
      argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
  } else {
    fail("--wayland takes weston or sway");
  }
  // Owned from here on, so that the directory goes however the start ends.
  std::unique_ptr<DisplayServer> server(
      new DisplayServer(startQuietly(argv, env), true, std::string(), dir));
  const Clock::time_point started = Clock::now();
  while ((server->_name = waylandSocketIn(dir)).empty()) {
    // With WNOHANG waitpid returns 0 while the child runs and its pid once it has exited, so a
    // server that dies early ends the wait at once rather than after 10 seconds.
    if (msSince(started) > 10000 || waitpid(server->_pid, nullptr, WNOHANG) == server->_pid) {
      fail(std::string(kind)
               .append(" did not start (is the ")
               .append(kind)
               .append(" package installed?)"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return server;
}

DisplayServer::~DisplayServer() {
  // The server goes first, as it still uses the files that are removed below.
  stop(_pid);
  if (_runtimeDir.empty()) {
    return;
  }
  if (DIR* d = opendir(_runtimeDir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      if (entry->d_name[0] != '.') {
        unlink((_runtimeDir + "/" + entry->d_name).c_str());
      }
    }
    closedir(d);
  }
  rmdir(_runtimeDir.c_str());
}

std::string DisplayServer::variable() const {
  return (_wayland ? "WAYLAND_DISPLAY=" : "DISPLAY=") + _name;
}

}  // namespace bench
