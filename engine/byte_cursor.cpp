#include "engine/byte_cursor.h"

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

void ByteCursor::Require(std::size_t count, std::string_view what) const {
  if (count > m_bytes.size() - m_offset) {
    FailShort(m_offset, std::string(what) + " needs " + CountOf(count, "byte", "bytes") + ", " +
                            std::to_string(m_bytes.size() - m_offset) + " of " + std::to_string(m_bytes.size()) +
                            " remain");
  }
}

std::uint8_t ByteCursor::U8(std::string_view what) {
  Require(1, what);
  return m_bytes[m_offset++];
}

std::uint16_t ByteCursor::U16LE(std::string_view what) {
  Require(2, what);
  const auto value = static_cast<std::uint16_t>(m_bytes[m_offset] | (m_bytes[m_offset + 1] << 8));
  m_offset += 2;
  return value;
}

std::uint32_t ByteCursor::U32LE(std::string_view what) {
  Require(4, what);
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | m_bytes[m_offset + static_cast<std::size_t>(i)];
  m_offset += 4;
  return value;
}

std::int16_t ByteCursor::I16LE(std::string_view what) { return static_cast<std::int16_t>(U16LE(what)); }

std::int32_t ByteCursor::I32LE(std::string_view what) { return static_cast<std::int32_t>(U32LE(what)); }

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

std::span<const std::uint8_t> ByteCursor::Bytes(std::size_t count, std::string_view what) {
  Require(count, what);
  const auto bytes = m_bytes.subspan(m_offset, count);
  m_offset += count;
  return bytes;
}

std::string ByteCursor::FixedText(std::size_t count, std::string_view what) {
  const auto bytes = Bytes(count, what);
  std::string text;
  for (const auto byte : bytes) {
    if (byte == 0) break;
    text += static_cast<char>(byte);
  }
  return text;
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

void ByteCursor::Seek(std::size_t offset, std::string_view what) {
  if (offset > m_bytes.size()) {
    FailShort(m_offset, std::string(what) + " at " + HexOffset(m_base + offset) + " lies past the end (" +
                            CountOf(m_bytes.size(), "byte", "bytes") + ")");
  }
  m_offset = offset;
}

void ByteCursor::Skip(std::size_t count, std::string_view what) {
  Require(count, what);
  m_offset += count;
}

}  // namespace orvinel::engine
