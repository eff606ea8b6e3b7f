#pragma once

// Runs a piece of a test in a child process, for a promise that ends the program:
// what the child wrote on its standard error, and how it ended.

#include <QString>
#include <array>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildEnd {
  QString said;    // its standard error
  int status = 0;  // as waitpid gives it

  [[nodiscard]] bool killedBy(int signal) const {
    return WIFSIGNALED(status) && WTERMSIG(status) == signal;
  }
  [[nodiscard]] QString describe() const {
    return QStringLiteral("status %1, standard error: %2").arg(status).arg(said);
  }
};

// `body` runs in a fork of this process, which leaves no core file if it aborts
// and exits with 0 if `body` returns.
inline ChildEnd runInChild(const std::function<void()>& body) {
  std::array<int, 2> pipe{};
  if (::pipe(pipe.data()) != 0) {
    return {QStringLiteral("(no pipe)"), -1};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit noCore{};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::dup2(pipe[1], STDERR_FILENO);
    body();
    ::_exit(0);
  }
  ::close(pipe[1]);
  QByteArray said;
  std::array<char, 256> buffer{};
  for (ssize_t n = 0; (n = ::read(pipe[0], buffer.data(), buffer.size())) > 0;) {
    said.append(buffer.data(), n);
  }
  ::close(pipe[0]);
  ChildEnd end;
  end.said = QString::fromLocal8Bit(said);
  ::waitpid(child, &end.status, 0);
  return end;
}
