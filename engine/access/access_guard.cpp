#include "engine/access/access_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "engine/access/library_output.h"
#include "engine/dbi_errors.h"

namespace orvinel::engine::access {
namespace {

// What a scope keeps of the library's messages: its first lines, each cut to a length that still
// holds a page number and the bytes expected and found.
constexpr std::size_t kKeptLines = 4;
constexpr std::size_t kKeptLineLength = 240;

constexpr int kProbeFinished = 0;
constexpr int kProbeFailed = 1;
constexpr int kProbeOutOfMemory = 2;

// Reading a sound file's structure takes a few megabytes; a damaged one can make the library
// allocate without end. The child may map this much beyond what the process already has.
constexpr rlim_t kProbeMemory = rlim_t{1} << 30;

// The address-space limit for the child: what the process maps now plus the probe's share; none
// (RLIM_INFINITY) when the size cannot be read.
rlim_t ProbeAddressLimit() {
  const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (statm < 0) return RLIM_INFINITY;
  char text[64] = {};
  const ssize_t length = read(statm, text, sizeof text - 1);
  close(statm);
  if (length <= 0) return RLIM_INFINITY;
  const auto pages = std::strtoull(text, nullptr, 10);
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + kProbeMemory;
}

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

bool ProbedFiles::FileState::operator==(const FileState& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
         changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

std::optional<ProbedFiles::FileState> ProbedFiles::StateOf(const std::filesystem::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return std::nullopt;
  return FileState{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

bool ProbedFiles::Contains(const std::filesystem::path& file) const {
  const auto state = StateOf(file);
  return state && std::find(m_files.begin(), m_files.begin() + m_count, *state) != m_files.begin() + m_count;
}

void ProbedFiles::Add(const std::filesystem::path& file) {
  const auto state = StateOf(file);
  if (!state) return;
  m_files[m_next] = *state;
  m_next = (m_next + 1) % m_files.size();
  m_count = std::min(m_count + 1, m_files.size());
}

void RunIsolated(const std::filesystem::path& file, const std::function<void()>& probe,
                 std::chrono::milliseconds timeout) {
  // The child holds the write end of a pipe until it ends, so the parent learns of its end by
  // the pipe closing, at once, and can wait with a time limit.
  int ended_pipe[2];
  if (pipe2(ended_pipe, O_CLOEXEC) != 0) {
    // No pipe or child to spare: do without the isolation rather than refuse the file.
    return;
  }
  const rlim_t address_limit = ProbeAddressLimit();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ended_pipe[0]);
    const int null_device = open("/dev/null", O_WRONLY);
    if (null_device >= 0) dup2(null_device, STDERR_FILENO);
    // A fault must end the child by its signal, which the parent reads, whatever handler the
    // program installed for itself (a crash reporter, a sanitizer or fuzzer runtime).
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(fault, SIG_DFL);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && address_limit < limit.rlim_max) {
      limit.rlim_cur = address_limit;
      setrlimit(RLIMIT_AS, &limit);
    }
    int outcome = kProbeFinished;
    try {
      probe();
    } catch (const std::bad_alloc&) {
      outcome = kProbeOutOfMemory;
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
  if (reaped == child && WIFEXITED(status) && WEXITSTATUS(status) == kProbeOutOfMemory) {
    throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", file.string()}},
                         "reading the database's structure needed more than " +
                             std::to_string(kProbeMemory >> 20) + " MB of memory; the file is damaged");
  }
}

void KeepLibraryText(LibraryMessages& keeper, const char* text, std::size_t length) noexcept {
  // Called from the library's C code, which an exception must not cross: words that find no
  // memory are dropped.
  try {
    keeper.Keep({text, length});
  } catch (...) {
  }
}

LibraryMessages::LibraryMessages() : m_outer(SwapLibraryKeeper(this)) {}

LibraryMessages::~LibraryMessages() { SwapLibraryKeeper(m_outer); }

void LibraryMessages::Keep(std::string_view text) {
  for (const char character : text) {
    if (character == '\n') {
      m_line_open = false;
      continue;
    }
    if (!m_line_open) {
      m_line_open = true;
      if (m_lines.size() < kKeptLines && m_more_lines == 0) {
        m_lines.emplace_back();
      } else {
        ++m_more_lines;
      }
    }
    if (m_more_lines == 0 && m_lines.back().size() < kKeptLineLength) m_lines.back() += character;
  }
}

std::string LibraryMessages::Explain(const std::string& what) const {
  std::string words;
  for (const auto& line : m_lines) {
    const auto end = line.find_last_not_of(" \t\r");
    if (end == std::string::npos) continue;
    words += (words.empty() ? "" : "; ") + line.substr(0, end + 1);
  }
  if (words.empty()) return what;
  if (m_more_lines > 0) words += "; " + CountOf(m_more_lines, "more line", "more lines");
  return what + " (libmdb: " + words + ")";
}

}  // namespace orvinel::engine::access
