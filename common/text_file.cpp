#include "common/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace orvinel {
namespace {

[[noreturn]] void RaiseFileError(const std::string& action, const std::filesystem::path& path, int error) {
  throw EFileError("Cannot " + action + " file " + path.string() + ": " + std::strerror(error));
}

}  // namespace

void WriteTextFile(const std::filesystem::path& path, const LineList& lines) {
  OutputFile file(path);
  TextFileSink text(file);
  text.Add(lines);
  file.Commit();
}

bool ReadTextLine(std::streambuf& text, std::string& line) {
  using Traits = std::char_traits<char>;
  line.clear();
  auto next = text.sbumpc();
  if (next == Traits::eof()) return false;
  for (; next != Traits::eof(); next = text.sbumpc()) {
    const char c = Traits::to_char_type(next);
    if (c == '\n') break;
    if (c == '\r') {
      if (text.sgetc() == '\n') text.sbumpc();
      break;
    }
    line.push_back(c);
  }
  return true;
}

LineList ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseFileError("open", path, errno ? errno : ENOENT);
  LineList lines;
  std::string line;
  while (ReadTextLine(*in.rdbuf(), line)) lines.push_back(line);
  return lines;
}

}  // namespace orvinel
