#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>

namespace orvinel::engine::access {

// Runs `probe` in a child process, so that a fault of the C library on a damaged file (a crash,
// an endless loop, allocating without end) ends the child and not the program. Returns when the
// child ends normally, whatever the probe found (the caller then does the work itself and meets
// any error of ours there); raises EDBEngineError naming the file when the child dies on a
// signal, runs out of its memory budget (1 GB beyond what the process maps) or runs past
// `timeout`.
void RunIsolated(const std::filesystem::path& file, const std::function<void()>& probe,
                 std::chrono::milliseconds timeout);

// The files a child process read the structure of without fault, each as it was then (same
// device, inode, size, modification and change times): a run opens a database once per table and
// more, and the answer holds while the file is unchanged. The latest few files are kept.
class ProbedFiles {
 public:
  // Whether `file`, as it is now, was added.
  bool Contains(const std::filesystem::path& file) const;
  // Records `file` as it is now.
  void Add(const std::filesystem::path& file);

 private:
  struct FileState {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
    bool operator==(const FileState& other) const;
  };
  static std::optional<FileState> StateOf(const std::filesystem::path& file);

  std::array<FileState, 16> m_files{};  // the oldest overwritten first
  std::size_t m_next = 0;
  std::size_t m_count = 0;
};

// Sends standard output and standard error to /dev/null while it lives: the C library prints its
// own complaints there, and the core prints nothing; what went wrong reaches the user as our
// error or note.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int m_saved_output = -1;
  int m_saved_error = -1;
};

}  // namespace orvinel::engine::access
