#include "common/spooled_lines.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/text_file.h"

namespace orvinel {
namespace {

[[noreturn]] void RaiseSpoolError(const std::string& action, int error) {
  throw EFileError("Cannot " + action + " a temporary file: " + std::string(std::strerror(error)));
}

// Each line is kept as its length (4 bytes, little-endian) and its bytes, so that any byte may
// stand in a line.
constexpr std::size_t kLengthBytes = 4;

}  // namespace

SpooledLines::SpooledLines() : m_file(std::tmpfile()) {
  if (m_file == nullptr) RaiseSpoolError("create", errno);
}

SpooledLines::~SpooledLines() { std::fclose(m_file); }

void SpooledLines::Add(std::string_view line) {
  if (m_read_since_added) {
    if (std::fseek(m_file, 0, SEEK_END) != 0) RaiseSpoolError("write", errno);
    m_read_since_added = false;
  }
  const auto length = static_cast<std::uint32_t>(line.size());
  unsigned char prefix[kLengthBytes];
  for (std::size_t i = 0; i < kLengthBytes; ++i) prefix[i] = static_cast<unsigned char>(length >> (8 * i));
  if (std::fwrite(prefix, 1, kLengthBytes, m_file) != kLengthBytes ||
      std::fwrite(line.data(), 1, line.size(), m_file) != line.size()) {
    RaiseSpoolError("write", errno);
  }
  m_bytes += kLengthBytes + line.size();
}

void SpooledLines::CopyTo(LineSink& sink, std::uint64_t from, std::uint64_t to) const {
  if (std::fflush(m_file) != 0) RaiseSpoolError("write", errno);
  std::FILE* file = m_file;
  if (std::fseek(file, static_cast<long>(from), SEEK_SET) != 0) RaiseSpoolError("read", errno);
  m_read_since_added = true;
  std::string line;
  unsigned char prefix[kLengthBytes];
  for (std::uint64_t read = from; read < to; read += kLengthBytes + line.size()) {
    if (std::fread(prefix, 1, kLengthBytes, file) != kLengthBytes) RaiseSpoolError("read", errno ? errno : EIO);
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) length |= static_cast<std::uint32_t>(prefix[i]) << (8 * i);
    line.resize(length);
    if (std::fread(line.data(), 1, length, file) != length) RaiseSpoolError("read", errno ? errno : EIO);
    sink.Add(line);
  }
}

}  // namespace orvinel
