#pragma once

#include <filesystem>
#include <streambuf>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/line_list.h"
#include "common/line_sink.h"

namespace orvinel {

// A file that cannot be read or written; the message names the path and the system's reason.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the lines as 8-bit text, each ended by CR LF, no byte-order mark. An existing file is
// replaced atomically: the text goes to a file beside it first, then takes its name.
void WriteTextFile(const std::filesystem::path& path, const LineList& lines);

// A file written piece by piece and replaced atomically: the bytes go to a file beside the target,
// which takes the target's name at Commit only. Destroyed without Commit (a failure, a cancel), it
// removes its file and leaves the target as it was; a signal that ends the program does too when
// its handler calls RemovePendingTempFiles. A path through symbolic links writes the file they lead
// to and keeps the links. Writes are buffered; errors raise EFileError.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::filesystem::path& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::string_view bytes);
  // Flushes, syncs and renames the file over the target.
  void Commit();

 private:
  void Flush();
  void Discard();
  std::filesystem::path m_path;
  std::string m_temp_name;
  int m_temp_slot = -1;  // where a signal handler finds the temporary file
  int m_fd = -1;
  std::string m_buffer;
};

// Removes the files of the AtomicFileWriters neither committed nor destroyed yet: for the handler of
// a signal that ends the program. Async-signal-safe; the writers are not to be used afterwards.
void RemovePendingTempFiles() noexcept;

// A text file written line by line as 8-bit text, each line ended by CR LF, no byte-order mark;
// it replaces the target at Commit only (see AtomicFileWriter).
class TextFileSink final : public LineSink {
 public:
  explicit TextFileSink(const std::filesystem::path& path) : m_file(path) {}
  using LineSink::Add;
  void Add(std::string_view line) override {
    m_file.Write(line);
    m_file.Write("\r\n");
  }
  void Commit() { m_file.Commit(); }

 private:
  AtomicFileWriter m_file;
};

// Reads the next line of a text without its end: CR LF, LF and a lone CR all end a line. False at
// the end of the text, when no line is left.
bool ReadTextLine(std::streambuf& text, std::string& line);

// Reads a text file into lines, split as ReadTextLine splits them.
LineList ReadTextFile(const std::filesystem::path& path);

}  // namespace orvinel
