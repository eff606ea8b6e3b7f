/*
 * Starts child processes with fork and exec, and ends them. In the child, each start function sets
 * up descriptors and hands over to execute, which never returns; the parent goes on with the pid.
 * Of the start functions only runToEnd also waits for its child, so the other pids have to be
 * collected, by stop or by the caller.
 */
#include "children.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "basics.h"

namespace bench {

namespace {

std::string variable(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return std::string(name) + "=" + (value != nullptr ? value : otherwise);
}

void outputToDevNull() {
  const int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, STDOUT_FILENO);
  dup2(devnull, STDERR_FILENO);
}

}  // namespace

void execute(std::vector<std::string> argv, std::vector<std::string>* env) {
  const auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> list;
    list.reserve(strings.size() + 1);
    for (std::string& text : strings) {
      list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> args = pointers(argv);
  if (env == nullptr) {
    execvp(args[0], args.data());
  } else {
    execvpe(args[0], args.data(), pointers(*env).data());
  }
  // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied from the
  // parent; runToEnd then reports 127.
  _exit(127);
}

pid_t startQuietly(const std::vector<std::string>& argv, std::vector<std::string> env) {
  const pid_t pid = fork();
  if (pid == 0) {
    outputToDevNull();
    execute(argv, &env);
  }
  return pid;
}

std::pair<pid_t, std::string> startAndReadLine(std::vector<std::string> argv, const char* what,
                                               std::vector<std::string>* env) {
  std::array<int, 2> fds{};
  if (pipe(fds.data()) != 0) {
    fail("pipe failed");
  }
  for (std::string& argument : argv) {
    if (const auto at = argument.find("{fd}"); at != std::string::npos) {
      // With descriptor 5, "--print-address={fd}" becomes "--print-address=5". The pipe is made
      // without O_CLOEXEC, so that number still works after exec.
      argument.replace(at, 4, std::to_string(fds[1]));
    }
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    outputToDevNull();
    execute(argv, env);
  }
  // If the parent kept this end open, a child that died silently would never give end of file, and
  // the read would hang.
  close(fds[1]);
  std::string line;
  char c = 0;
  while (read(fds[0], &c, 1) == 1 && c != '\n') {
    line += c;
  }
  close(fds[0]);
  if (line.empty()) {
    fail(what);
  }
  return {pid, line};
}

std::pair<int, std::string> runToEnd(const std::vector<std::string>& argv,
                                     std::vector<std::string> env) {
  std::array<int, 2> fds{};
  // Exec closes both originals; the dup2 copy on stdout doesn't carry the flag and stays open.
  if (pipe2(fds.data(), O_CLOEXEC) != 0) {
    fail("pipe failed");
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDERR_FILENO);
    execute(argv, &env);
  }
  close(fds[1]);
  std::string out;
  std::array<char, 4096> buffer{};
  ssize_t n = 0;
  // Drained before waitpid: a child blocked on a full pipe would never exit.
  while ((n = read(fds[0], buffer.data(), buffer.size())) > 0) {
    out.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

pid_t launch(const std::string& path, const std::vector<std::string>& sessionEnv,
             const std::string& runtimeDir, int stderrFd) {
  // Made before the fork: the child only replaces itself.
  std::vector<std::string> env = {
      "XDG_RUNTIME_DIR=" + runtimeDir,
      variable("HOME", "/tmp"),
      variable("PATH", "/usr/bin:/bin"),
      "LANG=C.UTF-8",
  };
  env.insert(env.end(), sessionEnv.begin(), sessionEnv.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    if (stderrFd >= 0) {
      dup2(stderrFd, STDERR_FILENO);
    }
    execute({path}, &env);
  }
  return pid;
}

void stop(pid_t pid) {
  // kill with 0 or -1 would signal a whole process group or every process it may reach.
  if (pid > 0) {
    kill(pid, SIGTERM);
    // Up to 200 polls of 10 ms give about 2 seconds to end; a successful waitpid also reaps the
    // child.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace bench
