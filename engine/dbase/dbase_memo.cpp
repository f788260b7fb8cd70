#include "engine/dbase/dbase_memo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/dbase/dbase_layout.h"
#include "engine/dbase/dbase_values.h"
#include "engine/dbi_errors.h"
#include "engine/sortable_numbers.h"

namespace orvinel::engine::dbase {
namespace {


constexpr std::size_t kWindowSize = 64 * 1024;


}  // namespace

DbaseMemoFile::DbaseMemoFile(const std::filesystem::path& path, MemoLayout layout) : m_file(path), m_layout(layout) {
  std::uint8_t header[layout::kMemoHeaderReadSize] = {};
  const std::size_t got = m_file.ReadAt(0, header, sizeof header);
  switch (layout) {
    case MemoLayout::dbase3:
      // The header's block size is not a field of dBASE III files: blocks are always 512 bytes.
      m_block_size = layout::kDbase3MemoBlockSize;
      break;
    case MemoLayout::dbase4:
      if (got < layout::kDbtBlockSizeOffset + 2) Fail(0, "the memo file header is cut short (" + std::to_string(got) + " bytes)");
      m_block_size = static_cast<std::uint32_t>(header[layout::kDbtBlockSizeOffset] |
                                                header[layout::kDbtBlockSizeOffset + 1] << 8);
      // Some writers leave the field zero; their blocks are the default size.
      if (m_block_size == 0) m_block_size = layout::kDbase3MemoBlockSize;
      break;
    case MemoLayout::foxpro:
      if (got < layout::kFptBlockSizeOffset + 2) Fail(0, "the memo file header is cut short (" + std::to_string(got) + " bytes)");
      m_block_size = static_cast<std::uint32_t>(header[layout::kFptBlockSizeOffset] << 8 |
                                                header[layout::kFptBlockSizeOffset + 1]);
      if (m_block_size == 0) Fail(layout::kFptBlockSizeOffset, "the memo block size is 0");
      break;
  }
}

void DbaseMemoFile::Fail(std::uint64_t offset, const std::string& what) const {
  throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", m_file.Name()}}, AtOffset(offset, what));
}

std::size_t DbaseMemoFile::ReadAt(std::uint64_t offset, void* target, std::size_t count) const {
  if (count > kWindowSize / 2) return m_file.ReadAt(offset, target, count);
  if (offset < m_window_start || offset - m_window_start + count > m_window.size()) {
    m_window.resize(kWindowSize);
    m_window.resize(m_file.ReadAt(offset, m_window.data(), kWindowSize));
    m_window_start = offset;
  }
  const std::size_t available = std::min<std::uint64_t>(count, m_window.size() - std::min<std::uint64_t>(m_window.size(), offset - m_window_start));
  std::memcpy(target, m_window.data() + (offset - m_window_start), available);
  return available;
}

DbaseMemoFile::Extent DbaseMemoFile::Locate(std::uint64_t block) const {
  const std::uint64_t size = m_file.Size();
  const std::uint64_t start = block * m_block_size;
  // Block 0 holds the file header. (FoxPro's own header spans 512 bytes, but other writers put
  // memos right after the first block.)
  if (block == 0) Fail(0, "memo block 0 is the memo file's header");
  if (start >= size) {
    Fail(start, "memo block " + std::to_string(block) + " of " + std::to_string(m_block_size) +
                    " bytes is not within the file (" + std::to_string(size) + " bytes)");
  }
  std::uint8_t head[layout::kFptMemoHeadSize] = {};
  const std::size_t head_bytes = ReadAt(start, head, sizeof head);
  Extent extent;
  if (m_layout == MemoLayout::foxpro) {
    if (head_bytes < layout::kFptMemoHeadSize) Fail(start, "memo block " + std::to_string(block) + " is cut short");
    extent.start = start + layout::kFptMemoHeadSize;
    extent.length = static_cast<std::uint32_t>(BigEndian({head + layout::kFptMemoLengthOffset, 4}));
  } else if (m_layout == MemoLayout::dbase4 && head_bytes == layout::kDbtMemoHeadSize &&
             std::equal(std::begin(layout::kDbtMemoSignature), std::end(layout::kDbtMemoSignature), head)) {
    const std::uint32_t stated = LittleEndian32(head + layout::kDbtMemoLengthOffset);
    // The stated length counts the 8-byte head.
    if (stated < layout::kDbtMemoHeadSize) {
      Fail(start + layout::kDbtMemoLengthOffset,
           "memo length " + std::to_string(stated) + " is shorter than the memo's own 8-byte head");
    }
    extent.start = start + layout::kDbtMemoHeadSize;
    extent.length = stated - layout::kDbtMemoHeadSize;
  } else {
    // dBASE III, and a dBASE IV block without the head: text up to the end mark.
    extent.start = start;
    return extent;
  }
  if (*extent.length > size - extent.start) {
    Fail(start, "memo in block " + std::to_string(block) + " states " + std::to_string(*extent.length) +
                    " bytes; the file holds " + std::to_string(size - extent.start) + " after its head");
  }
  return extent;
}

void DbaseMemoFile::Read(std::uint64_t block, std::string& bytes) const {
  const Extent extent = Locate(block);
  if (!extent.length) {
    ReadUntilEndMark(extent.start, bytes);
    return;
  }
  bytes.resize(static_cast<std::size_t>(*extent.length));
  if (ReadAt(extent.start, bytes.data(), bytes.size()) != bytes.size()) {
    Fail(extent.start, "the memo file ends inside the memo of block " + std::to_string(block));
  }
}

// A memo read from the file a piece at a time: a stated length counted down, or the bytes up to
// the end mark, which the piece after may have to confirm.
class DbaseMemoFile::MemoPieces final : public ValuePieces {
 public:
  MemoPieces(const DbaseMemoFile& file, std::uint64_t block)
      : m_file(file), m_block(block), m_extent(file.Locate(block)), m_offset(m_extent.start) {}

  bool Next(std::string& piece, std::size_t most) override {
    piece.clear();
    if (m_done || most == 0) return false;
    if (m_extent.length) return NextCounted(piece, most);
    return NextMarked(piece, most);
  }

 private:
  bool NextCounted(std::string& piece, std::size_t most) {
    const std::uint64_t left = *m_extent.length - (m_offset - m_extent.start);
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(most, left));
    if (length == 0) {
      m_done = true;
      return false;
    }
    piece.resize(length);
    if (m_file.ReadAt(m_offset, piece.data(), length) != length) {
      m_file.Fail(m_offset, "the memo file ends inside the memo of block " + std::to_string(m_block));
    }
    m_offset += length;
    return true;
  }

  // 0x1A 0x1A ends a memo; so does 0x1A before a zero byte, and 0x1A as the file's last byte.
  bool NextMarked(std::string& piece, std::size_t most) {
    piece.resize(most);
    const std::size_t got = m_file.ReadAt(m_offset, piece.data(), most);
    piece.resize(got);
    for (std::size_t at = 0; at < got; ++at) {
      if (static_cast<std::uint8_t>(piece[at]) != layout::kDbase3MemoEnd) continue;
      char next = '\0';
      const bool followed = at + 1 < got ? (next = piece[at + 1], true)
                                         : m_file.ReadAt(m_offset + got, &next, 1) == 1;
      if (!followed || next == '\0' || static_cast<std::uint8_t>(next) == layout::kDbase3MemoEnd) {
        piece.resize(at);
        m_done = true;
        return !piece.empty();
      }
    }
    if (got < most) {
      m_file.Fail(m_extent.start, "the memo in block " + std::to_string(m_block) +
                                      " has no end mark (0x1A 0x1A) before the end of the file");
    }
    m_offset += got;
    return true;
  }

  const DbaseMemoFile& m_file;
  std::uint64_t m_block;
  Extent m_extent;
  std::uint64_t m_offset;
  bool m_done = false;
};

std::unique_ptr<ValuePieces> DbaseMemoFile::Pieces(std::uint64_t block) const {
  return std::make_unique<MemoPieces>(*this, block);
}

std::uint64_t DbaseMemoFile::Length(std::uint64_t block) const {
  const Extent extent = Locate(block);
  if (extent.length) return *extent.length;
  MemoPieces pieces(*this, block);
  std::uint64_t length = 0;
  // Pieces the window serves: the memo's bytes are read again when its value is.
  for (std::string piece; pieces.Next(piece, kWindowSize / 2);) length += piece.size();
  return length;
}

void DbaseMemoFile::ReadUntilEndMark(std::uint64_t start, std::string& bytes) const {
  bytes.clear();
  constexpr std::size_t kPiece = layout::kDbase3MemoBlockSize;
  std::uint64_t offset = start;
  std::size_t scanned = 0;  // bytes before this one hold no end mark
  for (;;) {
    const std::size_t used = bytes.size();
    bytes.resize(used + kPiece);
    const std::size_t got = ReadAt(offset, bytes.data() + used, kPiece);
    bytes.resize(used + got);
    offset += got;
    const bool at_end = got < kPiece;
    // 0x1A 0x1A ends a memo; so does 0x1A before a zero byte, and 0x1A as the file's last byte.
    for (; scanned < bytes.size(); ++scanned) {
      if (static_cast<std::uint8_t>(bytes[scanned]) != layout::kDbase3MemoEnd) continue;
      if (scanned + 1 == bytes.size() && !at_end) break;  // the next piece decides
      if (scanned + 1 == bytes.size() || bytes[scanned + 1] == '\0' ||
          static_cast<std::uint8_t>(bytes[scanned + 1]) == layout::kDbase3MemoEnd) {
        bytes.resize(scanned);
        return;
      }
    }
    if (at_end) {
      Fail(start, "the memo in block " + std::to_string(start / m_block_size) +
                      " has no end mark (0x1A 0x1A) before the end of the file");
    }
  }
}

}  // namespace orvinel::engine::dbase
