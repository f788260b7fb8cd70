#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/dbi_errors.h"

namespace orvinel::engine {

// Where a cursor's bytes end, for the plain sentence that opens its errors.
enum class BytesEnd {
  file_end,  // the bytes are the start of the file, cut where the file ends
  part_end,  // the bytes are one part of the file, as long as the file says that part is
};

// A bounds-checked reader over bytes read from one file (a header, an index header). Every read
// is checked against the bytes held; a read that does not fit raises EDBEngineError with a plain
// sentence of what is wrong ("The file ends inside the header."), the file, the offset, what was
// being read and both sizes, and leaves the cursor where it was. `part` names what the bytes
// hold, as a user would call it. `base` is where the bytes start in the file: reads take offsets
// within the bytes, errors give offsets in the file.
class ByteCursor {
 public:
  ByteCursor(std::span<const std::uint8_t> bytes, std::string file_name, BytesEnd end = BytesEnd::part_end,
             std::string part = "header", DBIResult error_code = DBIERR_HEADERCORRUPT, std::uint64_t base = 0);

  // The reads a header is made of are defined here, so that they cost no call.
  std::uint8_t U8(std::string_view what) {
    Require(1, what);
    return m_bytes[m_offset++];
  }
  std::uint16_t U16LE(std::string_view what) {
    Require(2, what);
    const auto value = static_cast<std::uint16_t>(m_bytes[m_offset] | (m_bytes[m_offset + 1] << 8));
    m_offset += 2;
    return value;
  }
  std::uint32_t U32LE(std::string_view what) {
    Require(4, what);
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | m_bytes[m_offset + static_cast<std::size_t>(i)];
    m_offset += 4;
    return value;
  }
  std::int16_t I16LE(std::string_view what) { return static_cast<std::int16_t>(U16LE(what)); }
  std::int32_t I32LE(std::string_view what) { return static_cast<std::int32_t>(U32LE(what)); }
  std::uint32_t U32BE(std::string_view what);
  std::span<const std::uint8_t> Bytes(std::size_t count, std::string_view what) {
    Require(count, what);
    const auto bytes = m_bytes.subspan(m_offset, count);
    m_offset += count;
    return bytes;
  }
  // The next `count` bytes as a cursor of their own, which names them `part` and reports its
  // faults at their offsets in the file.
  ByteCursor Part(std::size_t count, std::string part, std::string_view what);
  // `count` bytes as text, cut at the first zero byte (no decoding).
  std::string FixedText(std::size_t count, std::string_view what);
  // Text up to the next zero byte, which is consumed; the zero must lie within the bytes.
  std::string ZeroTerminatedText(std::string_view what);

  void Seek(std::size_t offset, std::string_view what) {
    if (offset > m_bytes.size()) FailSeek(offset, what);
    m_offset = offset;
  }
  void Skip(std::size_t count, std::string_view what) {
    Require(count, what);
    m_offset += count;
  }

  std::size_t Offset() const { return m_offset; }
  std::size_t Size() const { return m_bytes.size(); }
  std::size_t Remaining() const { return m_bytes.size() - m_offset; }
  const std::string& FileName() const { return m_file_name; }

  // Raises this cursor's error for a fault found in the bytes at `offset` (a count too large,
  // a value out of range): "The header is damaged.", then "offset 0x0023: <what>".
  [[noreturn]] void Fail(std::size_t offset, const std::string& what) const;

 private:
  void Require(std::size_t count, std::string_view what) const {
    if (count > m_bytes.size() - m_offset) FailRequire(count, what);
  }
  // Raise the error of a read that runs past the bytes held.
  [[noreturn]] void FailShort(std::size_t offset, const std::string& what) const;
  [[noreturn]] void FailRequire(std::size_t count, std::string_view what) const;
  [[noreturn]] void FailSeek(std::size_t offset, std::string_view what) const;

  std::span<const std::uint8_t> m_bytes;
  std::string m_file_name;
  BytesEnd m_end;
  std::string m_part;
  DBIResult m_error_code;
  std::uint64_t m_base;
  std::size_t m_offset = 0;
};

}  // namespace orvinel::engine
