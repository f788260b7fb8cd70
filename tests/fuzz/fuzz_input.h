#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel::testing {

// Takes typed values off the front of a fuzzer's input. Past the end every read gives zero or
// nothing, so that any input decodes.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  std::uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }

  std::int64_t Integer() {
    std::uint64_t bits = 0;
    for (int shift = 0; shift < 64; shift += 8) bits |= std::uint64_t{Byte()} << shift;
    return static_cast<std::int64_t>(bits);
  }

  double Float() {
    const auto bits = static_cast<std::uint64_t>(Integer());
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A length byte, then that many bytes.
  std::string Text() {
    const std::size_t length = Byte();
    const std::size_t available = length < m_size - m_offset ? length : m_size - m_offset;
    std::string text(reinterpret_cast<const char*>(m_data + m_offset), available);
    m_offset += available;
    return text;
  }

  // The next `count` bytes, or as many as are left.
  std::string_view Bytes(std::size_t count) {
    const std::size_t available = count < m_size - m_offset ? count : m_size - m_offset;
    const std::string_view bytes(reinterpret_cast<const char*>(m_data + m_offset), available);
    m_offset += available;
    return bytes;
  }

  bool AtEnd() const { return m_offset >= m_size; }

  std::string_view Rest() {
    const std::string_view rest(reinterpret_cast<const char*>(m_data + m_offset), m_size - m_offset);
    m_offset = m_size;
    return rest;
  }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

// One file of a set of files packed into one input.
struct FuzzFileEntry {
  std::string name;
  std::string_view bytes;
};

// Several files in one input, for targets that read a table together with the files beside it
// (a .DB with its .PX and .VAL, a .DBF with its .MDX and .DBT ...). The input is a row of entries,
//
//   name length (1 byte), name, content length (4 bytes, little-endian), content
//
// until the input ends. A content length beyond the end takes what is left. An entry whose name
// is empty, ".", "..", or holds "/", "\\" or a NUL byte is read over and dropped, as is a second
// entry of the same name; at most kMaxFuzzFiles entries are taken. PackFuzzFiles writes the same
// form, for the seeds.
inline constexpr std::size_t kMaxFuzzFiles = 24;

inline std::vector<FuzzFileEntry> UnpackFuzzFiles(const std::uint8_t* data, std::size_t size) {
  std::vector<FuzzFileEntry> files;
  FuzzInput input(data, size);
  while (!input.AtEnd() && files.size() < kMaxFuzzFiles) {
    std::string name = input.Text();
    std::size_t length = 0;
    for (int shift = 0; shift < 32; shift += 8) length |= std::size_t{input.Byte()} << shift;
    const std::string_view bytes = input.Bytes(length);
    const bool usable = !name.empty() && name != "." && name != ".." &&
                        name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
    bool repeated = false;
    for (const auto& file : files) repeated = repeated || file.name == name;
    if (usable && !repeated) files.push_back({std::move(name), bytes});
  }
  return files;
}

inline std::string PackFuzzFiles(const std::vector<FuzzFileEntry>& files) {
  std::string packed;
  for (const auto& file : files) {
    const std::string name = file.name.substr(0, 255);
    packed += static_cast<char>(name.size());
    packed += name;
    for (int shift = 0; shift < 32; shift += 8) packed += static_cast<char>((file.bytes.size() >> shift) & 0xFF);
    packed += file.bytes;
  }
  return packed;
}

}  // namespace orvinel::testing
