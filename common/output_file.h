#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel {

// One output of a run, written piece by piece.
//
// A regular file (or a name not yet taken) is written to an unnamed file in the target's folder
// and replaces the target only when its OutputSet is committed; destroyed before that (a failure,
// a cancel, a signal, SIGKILL included) it leaves the target as it was and no file behind. Where the
// file system has no unnamed files, a named one beside the target stands in: ".<name>.orvinel-XXXXXX",
// removed by the handler of an ending signal (RemovePendingTempFiles) and, should the program be
// killed outright, by the next run writing the same target.
//
// A character device or a FIFO is written straight into (its writes fail as the device makes them
// fail); any other file that is not a regular file is refused. A symbolic link is followed only
// where the kernel's rule for sticky world-writable folders would follow it: the link belongs to
// the user running the program or to the folder's owner, or the folder is not both sticky and
// writable by all. Writes are buffered; errors raise EFileError naming the path.
class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes);
  // Puts this file alone into place (an OutputSet of one).
  void Commit();

  // The path as given.
  const std::filesystem::path& Path() const { return m_given_path; }

 private:
  friend class OutputSet;
  enum class Kind { direct, unnamed, named };

  void OpenTemporary();
  void Flush();
  void Discard() noexcept;
  // Everything written is on the disk, under a name of its own beside the target, with the
  // replaced file's owner and mode.
  void Prepare();
  // The prepared file takes the target's name.
  void Publish();

  std::filesystem::path m_given_path;
  std::filesystem::path m_path;  // the target once links are followed
  std::filesystem::path m_folder;
  Kind m_kind = Kind::direct;
  int m_fd = -1;
  std::string m_staged_name;  // the prepared file's name, or the named stand-in's
  int m_temp_slot = -1;       // where a signal handler finds m_staged_name
  std::string m_buffer;
};

// The outputs of one run, put into place together: none replaces its target before every one of
// them is complete and on the disk. While they take their names, the run holds a lock on each
// folder they go to, so two runs into the same files end with one run's set complete, never a mix;
// a second run waits for the first one's replacing, which takes a moment however long the runs
// are, rather than failing a job that was started beside another.
class OutputSet {
 public:
  OutputSet() = default;
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  OutputFile& Add(const std::filesystem::path& path);
  // Raises EFileError and leaves every target as it was when any file cannot be completed.
  void Commit();

 private:
  std::vector<std::unique_ptr<OutputFile>> m_files;
};

// Removes the named stand-ins of outputs not yet in place: for the handler of a signal that ends
// the program. Async-signal-safe; the outputs are not to be used afterwards.
void RemovePendingTempFiles() noexcept;

}  // namespace orvinel
