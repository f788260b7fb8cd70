#include "engine/access/access_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "engine/dbi_errors.h"

namespace orvinel::engine::access {
namespace {

constexpr int kProbeFinished = 0;
constexpr int kProbeFailed = 1;
constexpr auto kPollInterval = std::chrono::milliseconds(2);

}  // namespace

void RunIsolated(const std::filesystem::path& file, const std::function<void()>& probe,
                 std::chrono::milliseconds timeout) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    // No child to spare: do without the isolation rather than refuse the file.
    return;
  }
  if (child == 0) {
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
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", file.string()}},
                           "reading the database's structure did not end within " +
                               std::to_string(timeout.count() / 1000) + " seconds; the file is damaged");
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (WIFSIGNALED(status)) {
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
