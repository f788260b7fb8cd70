#pragma once

#include <filesystem>
#include <streambuf>
#include <string>
#include <string_view>

#include "common/file_error.h"
#include "common/line_list.h"
#include "common/line_sink.h"
#include "common/output_file.h"

namespace orvinel {

// Writes the lines as 8-bit text, each ended by CR LF, no byte-order mark, into the file as
// OutputFile writes it, committed at once.
void WriteTextFile(const std::filesystem::path& path, const LineList& lines);

// Lines written as 8-bit text, each ended by CR LF, no byte-order mark, into an output file.
class TextFileSink final : public LineSink {
 public:
  explicit TextFileSink(OutputFile& file) : m_file(file) {}
  using LineSink::Add;
  void Add(std::string_view line) override {
    m_file.Write(line);
    m_file.Write("\r\n");
  }

 private:
  OutputFile& m_file;
};

// Reads the next line of a text without its end: CR LF, LF and a lone CR all end a line. False at
// the end of the text, when no line is left.
bool ReadTextLine(std::streambuf& text, std::string& line);

// Reads a text file into lines, split as ReadTextLine splits them.
LineList ReadTextFile(const std::filesystem::path& path);

}  // namespace orvinel
