#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Keeps what the C library prints on this thread while it lives, instead of letting it reach
// standard output or standard error: the library prints its complaints there, and the core prints
// nothing; what went wrong reaches the user as our error or note, with the library's own words
// where it explains a failure. Other threads print as usual meanwhile, and nothing is redirected:
// the program defines the C library's output functions that the library calls
// (library_output.cpp); they keep what goes to standard output or error from a thread inside such
// a scope and pass everything else on. Scopes nest; the innermost one keeps the text.
class LibraryMessages {
 public:
  LibraryMessages();
  ~LibraryMessages();
  LibraryMessages(const LibraryMessages&) = delete;
  LibraryMessages& operator=(const LibraryMessages&) = delete;

  // `what` followed by the library's words printed so far, if any: "what (libmdb: line; line)".
  std::string Explain(const std::string& what) const;
  // Keeps the text of one call of an output function.
  void Keep(std::string_view text);

 private:
  LibraryMessages* m_outer;
  std::vector<std::string> m_lines;  // the first few lines, the last one perhaps unfinished
  std::size_t m_more_lines = 0;      // lines past those
  bool m_line_open = false;
};

}  // namespace orvinel::engine::access
