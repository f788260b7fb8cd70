#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace orvinel::engine::access {

// Runs `probe` in a child process, so that a fault of the C library on a damaged file (a crash,
// an endless loop, allocating without end) ends the child and not the program. Returns when the
// child ends normally, whatever the probe found (the caller then does the work itself and meets
// any error of ours there); raises EDBEngineError naming the file when the child dies on a
// signal, runs out of its memory budget (1 GB beyond what the process maps) or runs past
// `timeout`.
void RunIsolated(const std::filesystem::path& file, const std::function<void()>& probe,
                 std::chrono::milliseconds timeout);

// Whether a child of this process read `file`'s structure without fault while the file was as it
// is now (same device, inode, size, modification and change times): a run opens a database once
// per table and more, and the answer holds while the file is unchanged. RememberProbed records
// the file as it is now; the latest few files are kept.
bool ProbedBefore(const std::filesystem::path& file);
void RememberProbed(const std::filesystem::path& file);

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
