#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel::engine::dbase {

// An index file opened for reading pieces at offsets (its header, a tag header, a node), so that
// only the pages needed are read however large the file is.
class IndexFile {
 public:
  // Raises EDBEngineError naming the file when it cannot be opened.
  explicit IndexFile(std::filesystem::path path);
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // Exactly `count` bytes from `offset`; a range past the end of the file raises
  // DBIERR_HEADERCORRUPT naming the file, the offset and what was being read.
  std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count, std::string_view what) const;

  // Raises DBIERR_HEADERCORRUPT naming the file for a fault found in the bytes at `offset`.
  [[noreturn]] void Fail(std::uint64_t offset, const std::string& what) const;

  const std::filesystem::path& Path() const { return m_path; }
  std::uint64_t Size() const { return m_size; }

 private:
  // Reads `count` bytes from `offset` into `bytes`, which has room for them.
  void ReadInto(std::uint8_t* bytes, std::uint64_t offset, std::size_t count, std::string_view what) const;

  std::filesystem::path m_path;
  int m_descriptor = -1;
  std::uint64_t m_size = 0;
  // The file's first pages, read at the first look into them: a structure's header, tag table
  // and tag headers usually lie there, and one read then serves them all.
  mutable std::vector<std::uint8_t> m_head;
};

}  // namespace orvinel::engine::dbase
