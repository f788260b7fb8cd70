#include "engine/access/access_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/dbi_errors.h"

namespace orvinel::engine::access {
namespace {

constexpr int kProbeFinished = 0;
constexpr int kProbeFailed = 1;

// Waits until the other end of the pipe `read_end` is closed (the child wrote nothing to it);
// false when `deadline` passes first.
bool WaitForClose(int read_end, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{read_end, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // cannot wait: let waitpid do it
  }
}

}  // namespace

void RunIsolated(const std::filesystem::path& file, const std::function<void()>& probe,
                 std::chrono::milliseconds timeout) {
  // The child holds the write end of a pipe until it ends, so the parent learns of its end by
  // the pipe closing, at once, and can wait with a time limit.
  int ended_pipe[2];
  if (pipe2(ended_pipe, O_CLOEXEC) != 0) {
    // No pipe or child to spare: do without the isolation rather than refuse the file.
    return;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ended_pipe[0]);
    const int null_device = open("/dev/null", O_WRONLY);
    if (null_device >= 0) dup2(null_device, STDERR_FILENO);
    int outcome = kProbeFinished;
    try {
      probe();
    } catch (...) {
      outcome = kProbeFailed;
    }
    _exit(outcome);
  }
  close(ended_pipe[1]);
  if (child < 0) {
    close(ended_pipe[0]);
    return;
  }
  const bool ended = WaitForClose(ended_pipe[0], std::chrono::steady_clock::now() + timeout);
  close(ended_pipe[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (!ended) {
    throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", file.string()}},
                         "reading the database's structure did not end within " +
                             std::to_string(timeout.count() / 1000) + " seconds; the file is damaged");
  }
  if (reaped == child && WIFSIGNALED(status)) {
    throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", file.string()}},
                         "reading the database's structure failed (signal " + std::to_string(WTERMSIG(status)) +
                             "); the file is damaged");
  }
}

QuietStandardError::QuietStandardError() {
  std::fflush(stdout);
  std::fflush(stderr);
  m_saved_output = dup(STDOUT_FILENO);
  m_saved_error = dup(STDERR_FILENO);
  const int null_device = open("/dev/null", O_WRONLY);
  if (null_device >= 0) {
    dup2(null_device, STDOUT_FILENO);
    dup2(null_device, STDERR_FILENO);
    close(null_device);
  }
}

QuietStandardError::~QuietStandardError() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (m_saved_output >= 0) {
    dup2(m_saved_output, STDOUT_FILENO);
    close(m_saved_output);
  }
  if (m_saved_error >= 0) {
    dup2(m_saved_error, STDERR_FILENO);
    close(m_saved_error);
  }
}

}  // namespace orvinel::engine::access
