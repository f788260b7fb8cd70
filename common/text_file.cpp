#include "common/text_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>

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

// The file a path names once its symbolic links are followed, so that writing replaces the link's
// target and keeps the link. A link that leads nowhere names the file it would create.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;  // the system's own limit on a path's links
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) RaiseFileError("follow the link", path, error.value());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  RaiseFileError("follow the link", path, ELOOP);
}

// Temporary files being written, for a signal handler to remove when a signal ends the program
// between a write and its rename. Fixed slots: the handler may touch nothing else.
struct TempFileSlot {
  enum State { kFree, kFilling, kHeld };
  std::atomic<int> state{kFree};
  char name[PATH_MAX]{};
};
std::array<TempFileSlot, 16> g_temp_files;

// The slot now holding the name, or -1 when all are taken (that file is then left to chance).
int RegisterTempFile(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < g_temp_files.size(); ++i) {
    TempFileSlot& slot = g_temp_files[i];
    int expected = TempFileSlot::kFree;
    if (slot.state.compare_exchange_strong(expected, TempFileSlot::kFilling)) {
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      slot.state.store(TempFileSlot::kHeld);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ReleaseTempFile(int& slot) {
  if (slot >= 0) g_temp_files[static_cast<std::size_t>(slot)].state.store(TempFileSlot::kFree);
  slot = -1;
}

}  // namespace

void RemovePendingTempFiles() noexcept {
  for (auto& slot : g_temp_files) {
    if (slot.state.load() == TempFileSlot::kHeld) ::unlink(slot.name);
  }
}

constexpr std::size_t kWriteBufferBytes = 1 << 20;
constexpr std::size_t kDirectWriteBytes = 1 << 16;

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path) : m_path(FollowLinks(path)) {
  if (path.empty() || !path.has_filename()) RaiseFileError("create", path, EISDIR);
  const std::filesystem::path directory =
      m_path.parent_path().empty() ? std::filesystem::path(".") : m_path.parent_path();
  m_temp_name = TempFileName(directory, m_path.filename().string());
  m_fd = ::mkstemp(m_temp_name.data());
  if (m_fd < 0) RaiseFileError("create", path, errno);
  m_temp_slot = RegisterTempFile(m_temp_name);
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

void AtomicFileWriter::Discard() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_temp_name.c_str());
  ReleaseTempFile(m_temp_slot);
  m_fd = -1;
}

void AtomicFileWriter::Write(std::string_view bytes) {
  // A large piece goes straight to the file, after what waits: copying it would cost more than
  // the call saved.
  if (bytes.size() >= kDirectWriteBytes) {
    Flush();
    WriteAll(m_fd, bytes, m_path);
    return;
  }
  if (m_buffer.size() + bytes.size() > kWriteBufferBytes) Flush();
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
  if (error != 0) ::unlink(m_temp_name.c_str());
  ReleaseTempFile(m_temp_slot);
  if (error != 0) RaiseFileError("write", m_path, error);
}

void WriteTextFile(const std::filesystem::path& path, const LineList& lines) {
  TextFileSink file(path);
  file.Add(lines);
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
