#include "engine/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/dbi_errors.h"

namespace orvinel::engine {
namespace {

[[noreturn]] void RaiseFileError(const std::string& name, int error, const std::string& detail = {}) {
  const DBIResult code = error == ENOENT || error == ENOTDIR ? DBIERR_NOSUCHFILE
                         : error == EACCES || error == EPERM ? DBIERR_OSEACCES
                                                             : DBIERR_UNKNOWNFILE;
  throw EDBEngineError(code, {{"File", name}}, detail);
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path) : m_name(path.string()) {
  m_descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_descriptor < 0) RaiseFileError(m_name, errno);
  struct stat info {};
  if (::fstat(m_descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? ENOENT : errno;
    ::close(m_descriptor);
    RaiseFileError(m_name, error);
  }
  m_size = static_cast<std::uint64_t>(info.st_size);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (m_descriptor >= 0) ::close(m_descriptor);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(m_descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError(m_name, errno, std::string("read failed: ") + std::strerror(errno));
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace orvinel::engine
