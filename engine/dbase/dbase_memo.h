#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/read_only_file.h"
#include "engine/record_reader.h"

namespace orvinel::engine::dbase {

// How a table's memo file lays out its blocks.
enum class MemoLayout {
  dbase3,  // .DBT of dBASE III: 512-byte blocks, a memo runs to its end mark
  dbase4,  // .DBT of dBASE IV, 5 and 7: block size in the header, each memo with its length
  foxpro,  // .FPT: big-endian block size, each memo with its type and length
};

// The memo file of one table, opened read-only. One memo is read at a time, into the caller's
// string; nothing is cached. Faults raise EDBEngineError naming this file and the offset.
class DbaseMemoFile {
 public:
  DbaseMemoFile(const std::filesystem::path& path, MemoLayout layout);

  // The memo that starts at block `block` (1 or more), as stored.
  void Read(std::uint64_t block, std::string& bytes) const;
  // Its length in bytes, without keeping it (a memo that runs to its end mark is read through).
  std::uint64_t Length(std::uint64_t block) const;
  // Its bytes in pieces, read from the file as they are asked for; valid while this file is.
  std::unique_ptr<ValuePieces> Pieces(std::uint64_t block) const;

  std::uint32_t BlockSize() const { return m_block_size; }

 private:
  class MemoPieces;

  // Where a memo's bytes start, and how many there are; none: up to its end mark.
  struct Extent {
    std::uint64_t start = 0;
    std::optional<std::uint64_t> length;
  };
  Extent Locate(std::uint64_t block) const;
  [[noreturn]] void Fail(std::uint64_t offset, const std::string& what) const;
  void ReadUntilEndMark(std::uint64_t start, std::string& bytes) const;
  // Reads through a window of the file: memos written one after another are mostly small and
  // neighbours, so one read serves many of them.
  std::size_t ReadAt(std::uint64_t offset, void* target, std::size_t count) const;

  ReadOnlyFile m_file;
  MemoLayout m_layout;
  std::uint32_t m_block_size = 0;
  mutable std::vector<std::uint8_t> m_window;
  mutable std::uint64_t m_window_start = 0;
};

}  // namespace orvinel::engine::dbase
