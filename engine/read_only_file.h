#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace orvinel::engine {

// A file opened read-only for reads at given offsets; closed when this goes out of scope.
class ReadOnlyFile {
 public:
  // A missing or unreadable file raises EDBEngineError naming it.
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Reads up to `bytes.size()` bytes at `offset`; returns how many the file held there.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;

  std::uint64_t Size() const { return m_size; }
  const std::string& Name() const { return m_name; }

 private:
  int m_descriptor = -1;
  std::uint64_t m_size = 0;
  std::string m_name;
};

}  // namespace orvinel::engine
