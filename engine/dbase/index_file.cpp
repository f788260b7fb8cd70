#include "engine/dbase/index_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "engine/dbi_errors.h"

namespace orvinel::engine::dbase {
namespace {

constexpr std::uint64_t kHeadSize = 8192;

}  // namespace

IndexFile::IndexFile(std::filesystem::path path) : m_path(std::move(path)) {
  m_descriptor = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (m_descriptor < 0 || ::fstat(m_descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    if (m_descriptor >= 0) ::close(m_descriptor);
    throw EDBEngineError(error == EACCES || error == EPERM ? DBIERR_OSEACCES : DBIERR_UNKNOWNFILE,
                         {{"File", m_path.string()}});
  }
  m_size = static_cast<std::uint64_t>(info.st_size);
}

IndexFile::~IndexFile() { ::close(m_descriptor); }

void IndexFile::Fail(std::uint64_t offset, const std::string& what) const {
  throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", m_path.string()}}, AtOffset(offset, what),
                       "The index file is damaged.");
}

std::vector<std::uint8_t> IndexFile::Read(std::uint64_t offset, std::size_t count, std::string_view what) const {
  if (offset > m_size || count > m_size - offset) {
    const std::string detail = AtOffset(offset, std::string(what)) + " needs " +
                               CountOf(count, "byte", "bytes") + ", the file holds " + std::to_string(m_size);
    const std::string summary =
        m_size == 0 ? "The file is empty." : "The index file ends before the " + std::string(what) + ".";
    throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", m_path.string()}}, detail, summary);
  }
  const std::uint64_t head_size = std::min<std::uint64_t>(m_size, kHeadSize);
  if (offset + count <= head_size) {
    if (m_head.empty()) {
      m_head.resize(static_cast<std::size_t>(head_size));
      ReadInto(m_head.data(), 0, m_head.size(), what);
    }
    const auto first = m_head.begin() + static_cast<std::ptrdiff_t>(offset);
    return std::vector<std::uint8_t>(first, first + static_cast<std::ptrdiff_t>(count));
  }
  std::vector<std::uint8_t> bytes(count);
  ReadInto(bytes.data(), offset, count, what);
  return bytes;
}

void IndexFile::ReadInto(std::uint8_t* bytes, std::uint64_t offset, std::size_t count, std::string_view what) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(m_descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw EDBEngineError(DBIERR_FILENOACCESS, {{"File", m_path.string()}}, "reading " + std::string(what));
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace orvinel::engine::dbase
