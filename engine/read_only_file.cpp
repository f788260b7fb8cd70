/*
 * Holds one descriptor from construction to destruction and reads through it at explicit offsets,
 * so reads share no file position. Failures to open, inspect or read become an EDBEngineError with
 * the file's name.
 */
#include "engine/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/dbi_errors.h"

namespace orvinel::engine {
namespace {

[[noreturn]] void RaiseFileError(const std::string& name, int error, const std::string& what) {
  const DBIResult code = error == ENOENT || error == ENOTDIR ? DBIERR_NOSUCHFILE
                         : error == EACCES || error == EPERM ? DBIERR_OSEACCES
                                                             : DBIERR_UNKNOWNFILE;
  throw EDBEngineError(code, {{"File", name}}, what + ": " + std::strerror(error));
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : m_name(path.string()) {
  m_descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_descriptor < 0) RaiseFileError(m_name, errno, "cannot open");
  struct stat info {};
  // A path that opens but is no regular file, such as a directory, gets ENOENT and so raises
  // DBIERR_NOSUCHFILE. The error is saved before close, which may change errno; the close is
  // explicit because a throwing constructor runs no destructor.
  const int error = ::fstat(m_descriptor, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : ENOENT;
  if (error != 0) {
    ::close(m_descriptor);
    RaiseFileError(m_name, error, "not a readable file");
  }
  m_size = static_cast<std::uint64_t>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* target, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    // One call may return fewer bytes than asked: if 60 of 100 arrive, the next asks for 40 at
    // offset + 60.
    const ssize_t n = ::pread(m_descriptor, static_cast<char*>(target) + done, count - done,
                              static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(m_name, errno, "read failed at offset " + std::to_string(offset + done));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace orvinel::engine
