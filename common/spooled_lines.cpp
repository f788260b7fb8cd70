#include "common/spooled_lines.h"

#include <algorithm>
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
// Copies read this many bytes at a time, or the whole line where one is longer.
constexpr std::size_t kBlockBytes = 64 * 1024;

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
  // The part is read a block at a time; each line goes out from the block that holds it whole.
  std::string block;
  std::size_t at = 0;           // where the next line's length starts in `block`
  std::uint64_t unread = to - from;
  const auto hold = [&](std::size_t count) {
    if (block.size() - at >= count) return;
    block.erase(0, at);
    at = 0;
    const std::size_t wanted = std::min<std::uint64_t>(std::max(count - block.size(), kBlockBytes), unread);
    const std::size_t held = block.size();
    block.resize(held + wanted);
    if (wanted < count - held || std::fread(block.data() + held, 1, wanted, file) != wanted) {
      RaiseSpoolError("read", errno ? errno : EIO);
    }
    unread -= wanted;
  };
  while (at < block.size() || unread > 0) {
    hold(kLengthBytes);
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
      length |= static_cast<std::uint32_t>(static_cast<unsigned char>(block[at + i])) << (8 * i);
    }
    hold(kLengthBytes + length);
    sink.Add(std::string_view(block).substr(at + kLengthBytes, length));
    at += kLengthBytes + length;
  }
}

}  // namespace orvinel
