#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/read_only_file.h"

namespace orvinel::engine::paradox {

// The .MB file of a table, opened on the first blob that needs it. Holds one blob at a time.
class ParadoxBlobFile {
 public:
  // `path` is empty when the table has no .MB beside it: only blobs that fit in their record's
  // leader can then be read.
  ParadoxBlobFile(std::optional<std::filesystem::path> path, std::string expected_name, std::uint32_t key);

  // Where a blob's bytes lie in the file.
  struct Extent {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };

  // The blob the 10-byte reference points at, `length` bytes long (for a graphic: the image after
  // its 8-byte header). Damage raises EDBEngineError naming the .MB and the offset.
  void Read(std::uint32_t offset_and_index, std::uint32_t length, bool graphic, std::string& blob);
  // Where that blob lies, its block and entry checked as Read checks them.
  Extent Locate(std::uint32_t offset_and_index, std::uint32_t length, bool graphic);
  // Bytes [offset, offset + count) of the file, decrypted, into `bytes`.
  void ReadBytes(std::uint64_t offset, std::size_t count, std::string& bytes);

 private:
  void Open();
  // Bytes [offset, offset + count) of the file, decrypted, into `bytes` (with the rest of the
  // 256-byte chunks they touch when encrypted); returns where they start there.
  std::size_t Load(std::uint64_t offset, std::size_t count, const char* what, std::string& bytes);
  // Little-endian numbers of the block header or entry last loaded into m_chunks.
  std::uint8_t Byte(std::size_t at) const;
  std::uint16_t U16LE(std::size_t at) const;
  std::uint32_t U32LE(std::size_t at) const;
  [[noreturn]] void Fail(std::uint64_t offset, const std::string& what) const;

  std::optional<std::filesystem::path> m_path;
  std::string m_expected_name;
  std::uint32_t m_key;
  std::unique_ptr<ReadOnlyFile> m_file;
  std::string m_chunks;
};

}  // namespace orvinel::engine::paradox
