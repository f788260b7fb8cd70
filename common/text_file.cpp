#include "common/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace orvinel {
namespace {

[[noreturn]] void RaiseFileError(const std::string& action, const std::filesystem::path& path, int error) {
  throw EFileError("Cannot " + action + " file " + path.string() + ": " + std::strerror(error));
}

void WriteAll(int fd, std::string_view text, const std::filesystem::path& path) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError("write", path, errno);
    }
    written += static_cast<std::size_t>(n);
  }
}

// The name of the file written beside `path` before it takes the target's name: "." + the target's
// name + ".XXXXXX" for mkstemp, with the target's name cut (at a character boundary) so that the
// whole still fits the directory's name length, as a target of up to that length must work too.
std::string TempFileName(const std::filesystem::path& directory, const std::string& target_name) {
  constexpr std::size_t kAddedBytes = 8;  // "." and ".XXXXXX"
  long name_max = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  const auto room = static_cast<std::size_t>(name_max) > kAddedBytes ? static_cast<std::size_t>(name_max) - kAddedBytes : 1;
  std::string kept = target_name;
  if (kept.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.resize(cut);
  }
  return (directory / ("." + kept + ".XXXXXX")).string();
}

}  // namespace

constexpr std::size_t kWriteBufferBytes = 1 << 20;

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path) : m_path(path) {
  if (path.empty() || !path.has_filename()) RaiseFileError("create", path, EISDIR);
  const std::filesystem::path directory = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  m_temp_name = TempFileName(directory, path.filename().string());
  m_fd = ::mkstemp(m_temp_name.data());
  if (m_fd < 0) RaiseFileError("create", path, errno);
  m_buffer.reserve(kWriteBufferBytes);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_temp_name.c_str());
  m_fd = -1;
}

void AtomicFileWriter::Write(std::string_view bytes) {
  if (m_buffer.size() + bytes.size() > kWriteBufferBytes) {
    Flush();
    if (bytes.size() > kWriteBufferBytes) {
      WriteAll(m_fd, bytes, m_path);
      return;
    }
  }
  m_buffer.append(bytes);
}

void AtomicFileWriter::Flush() {
  WriteAll(m_fd, m_buffer, m_path);
  m_buffer.clear();
}

void AtomicFileWriter::Commit() {
  if (m_fd < 0) RaiseFileError("write", m_path, EBADF);
  try {
    Flush();
  } catch (const EFileError&) {
    Discard();
    throw;
  }
  // mkstemp makes the file private to its owner; a replaced file keeps its mode, a new one gets
  // the usual mode of a new file.
  int error = 0;
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(m_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(m_fd, mode) != 0 || ::fsync(m_fd) != 0) error = errno;
  if (::close(m_fd) != 0 && error == 0) error = errno;
  m_fd = -1;
  if (error == 0 && ::rename(m_temp_name.c_str(), m_path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(m_temp_name.c_str());
    RaiseFileError("write", m_path, error);
  }
}

void WriteTextFile(const std::filesystem::path& path, const LineList& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  // The new text goes to a file beside the target, which takes the target's name only once it is
  // complete: a failure on the way leaves the old file as it was and removes the new one.
  AtomicFileWriter file(path);
  file.Write(text);
  file.Commit();
}

LineList ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) RaiseFileError("open", path, errno ? errno : ENOENT);
  std::ostringstream content;
  content << in.rdbuf();
  const std::string text = content.str();

  LineList lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace orvinel
