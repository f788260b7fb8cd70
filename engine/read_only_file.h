#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace orvinel::engine {

// A file opened read-only for reads at any offset (table data, memo files), closed with the
// object. Opening a missing or unreadable file raises EDBEngineError naming it.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Up to `count` bytes from `offset` into `target`; fewer only at the end of the file.
  std::size_t ReadAt(std::uint64_t offset, void* target, std::size_t count) const;
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    return ReadAt(offset, bytes.data(), bytes.size());
  }

  std::uint64_t Size() const { return m_size; }
  const std::string& Name() const { return m_name; }

 private:
  int m_descriptor = -1;
  std::uint64_t m_size = 0;
  std::string m_name;
};

}  // namespace orvinel::engine
