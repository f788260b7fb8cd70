#include "engine/byte_cursor.h"

#include <algorithm>

#include "engine/sortable_numbers.h"

namespace orvinel::engine {
ByteCursor::ByteCursor(std::span<const std::uint8_t> bytes, std::string file_name, BytesEnd end, std::string part,
                       DBIResult error_code, std::uint64_t base)
    : m_bytes(bytes),
      m_file_name(std::move(file_name)),
      m_end(end),
      m_part(std::move(part)),
      m_error_code(error_code),
      m_base(base) {}

void ByteCursor::Fail(std::size_t offset, const std::string& what) const {
  throw EDBEngineError(m_error_code, {{"File", m_file_name}}, AtOffset(m_base + offset, what),
                       "The " + m_part + " is damaged.");
}

void ByteCursor::FailShort(std::size_t offset, const std::string& what) const {
  std::string summary;
  if (m_end == BytesEnd::part_end) {
    summary = "The " + m_part + " is too short for what it holds.";
  } else if (m_bytes.empty()) {
    summary = "The file is empty.";
  } else {
    summary = "The file ends inside the " + m_part + ".";
  }
  throw EDBEngineError(m_error_code, {{"File", m_file_name}}, AtOffset(m_base + offset, what), summary);
}

void ByteCursor::FailRequire(std::size_t count, std::string_view what) const {
  FailShort(m_offset, std::string(what) + " needs " + CountOf(count, "byte", "bytes") + ", " +
                          std::to_string(m_bytes.size() - m_offset) + " of " + std::to_string(m_bytes.size()) +
                          " remain");
}

std::uint32_t ByteCursor::U32BE(std::string_view what) {
  Require(4, what);
  const auto value = static_cast<std::uint32_t>(BigEndian(m_bytes.subspan(m_offset, 4)));
  m_offset += 4;
  return value;
}

ByteCursor ByteCursor::Part(std::size_t count, std::string part, std::string_view what) {
  const std::uint64_t start = m_base + m_offset;
  return ByteCursor(Bytes(count, what), m_file_name, BytesEnd::part_end, std::move(part), m_error_code, start);
}

std::string ByteCursor::FixedText(std::size_t count, std::string_view what) {
  const auto bytes = Bytes(count, what);
  const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

std::string ByteCursor::ZeroTerminatedText(std::string_view what) {
  for (std::size_t end = m_offset; end < m_bytes.size(); ++end) {
    if (m_bytes[end] == 0) {
      std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_offset), end - m_offset);
      m_offset = end + 1;
      return text;
    }
  }
  FailShort(m_offset, std::string(what) + " has no terminating zero before the end (" +
                          CountOf(m_bytes.size(), "byte", "bytes") + ")");
}

void ByteCursor::FailSeek(std::size_t offset, std::string_view what) const {
  FailShort(m_offset, std::string(what) + " at " + HexOffset(m_base + offset) + " lies past the end (" +
                          CountOf(m_bytes.size(), "byte", "bytes") + ")");
}

}  // namespace orvinel::engine
