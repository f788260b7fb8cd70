#include "engine/paradox/paradox_blob_file.h"

#include <cstdio>
#include <span>

#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_encryption.h"
#include "engine/paradox/paradox_layout.h"

namespace orvinel::engine::paradox {
ParadoxBlobFile::ParadoxBlobFile(std::optional<std::filesystem::path> path, std::string expected_name,
                                 std::uint32_t key)
    : m_path(std::move(path)), m_expected_name(std::move(expected_name)), m_key(key) {}

std::uint8_t ParadoxBlobFile::Byte(std::size_t at) const { return static_cast<std::uint8_t>(m_chunks[at]); }

std::uint16_t ParadoxBlobFile::U16LE(std::size_t at) const {
  return static_cast<std::uint16_t>(Byte(at) | (Byte(at + 1) << 8));
}

std::uint32_t ParadoxBlobFile::U32LE(std::size_t at) const {
  return static_cast<std::uint32_t>(U16LE(at)) | (static_cast<std::uint32_t>(U16LE(at + 2)) << 16);
}

void ParadoxBlobFile::Open() {
  if (m_file) return;
  if (!m_path) {
    throw EDBEngineError(DBIERR_BLOBFILEMISSING, {{"File", m_expected_name}},
                         "a blob value is kept in the .MB file, which is not beside the table");
  }
  m_file = std::make_unique<ReadOnlyFile>(*m_path);
}

void ParadoxBlobFile::Fail(std::uint64_t offset, const std::string& what) const {
  throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", m_file ? m_file->Name() : m_expected_name}},
                       AtOffset(offset, what));
}

std::size_t ParadoxBlobFile::Load(std::uint64_t offset, std::size_t count, const char* what, std::string& bytes) {
  if (offset > m_file->Size() || count > m_file->Size() - offset) {
    Fail(offset, std::string(what) + " of " + std::to_string(count) + " bytes runs past the end of the file (" +
                     std::to_string(m_file->Size()) + " bytes)");
  }
  // Encrypted files are scrambled in 256-byte chunks from the file's start: read whole chunks.
  const std::uint64_t start = m_key != 0 ? offset / layout::kCryptChunkSize * layout::kCryptChunkSize : offset;
  std::uint64_t end = offset + count;
  if (m_key != 0) end = (end + layout::kCryptChunkSize - 1) / layout::kCryptChunkSize * layout::kCryptChunkSize;
  bytes.resize(static_cast<std::size_t>(end - start));
  const std::span<std::uint8_t> target(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
  const std::size_t read = m_file->ReadAt(start, target);
  // A scrambled chunk decodes only whole: a file cut inside one has lost the bytes it shares.
  if (read < bytes.size()) {
    Fail(offset, std::string(what) + " of " + std::to_string(count) + " bytes is cut short by the end of the file (" +
                     std::to_string(m_file->Size()) + " bytes)");
  }
  if (m_key != 0) DecryptParadoxBlobChunks(target, m_key);
  return static_cast<std::size_t>(offset - start);
}

void ParadoxBlobFile::Read(std::uint32_t offset_and_index, std::uint32_t length, bool graphic, std::string& blob) {
  const Extent extent = Locate(offset_and_index, length, graphic);
  ReadBytes(extent.offset, static_cast<std::size_t>(extent.length), blob);
}

void ParadoxBlobFile::ReadBytes(std::uint64_t offset, std::size_t count, std::string& bytes) {
  // Read straight into `bytes` (with the chunks around them when encrypted).
  const std::size_t at = Load(offset, count, "blob", bytes);
  bytes.erase(0, at);
  bytes.resize(count);
}

ParadoxBlobFile::Extent ParadoxBlobFile::Locate(std::uint32_t offset_and_index, std::uint32_t length, bool graphic) {
  Open();
  const std::uint64_t block = offset_and_index & ~std::uint32_t{0xFF};
  const std::uint8_t index = static_cast<std::uint8_t>(offset_and_index);
  if (block == 0) Fail(0, "a blob reference points at the header block");

  std::size_t at = Load(block, layout::kMbSubEntries, "blob block header", m_chunks);
  const std::uint8_t type = Byte(at + layout::kMbBlockType);
  std::uint64_t data_offset = 0;
  std::uint64_t data_length = length;
  if (type == layout::kMbSingleBlob) {
    if (index != layout::kBlobOwnBlock) {
      Fail(block, "a blob block of its own is referenced as sub-allocated entry " + std::to_string(index));
    }
    const std::uint32_t stored_length = U32LE(at + layout::kMbSingleLength);
    if (stored_length != length) {
      Fail(block + layout::kMbSingleLength, "the blob block holds " + std::to_string(stored_length) +
                                                " bytes, its record says " + std::to_string(length));
    }
    const std::uint64_t blocks = U16LE(at + layout::kMbBlockCount);
    data_offset = block + layout::kMbSingleData;
    if (graphic) {
      if (length < layout::kMbGraphicHeaderSize) Fail(block, "a graphic shorter than its own header");
      data_offset += layout::kMbGraphicHeaderSize;
      data_length -= layout::kMbGraphicHeaderSize;
    }
    // A blob of more than 65535 blocks (256 MiB) overflows the word that counts them.
    const std::uint64_t needed = (data_offset + data_length - block + layout::kMbBlockSize - 1) / layout::kMbBlockSize;
    const bool count_wrapped = needed > 0xFFFF && (needed & 0xFFFF) == blocks;
    if (needed > blocks && !count_wrapped) {
      Fail(block + layout::kMbBlockCount, "a blob of " + std::to_string(length) + " bytes does not fit in the " +
                                              std::to_string(blocks) + " blocks of 4096 bytes its block claims");
    }
  } else if (type == layout::kMbSubAllocated) {
    if (index >= layout::kMbSubEntryCount) {
      Fail(block, "sub-allocated entry " + std::to_string(index) + " is past the block's 64 entries");
    }
    const std::size_t entry_offset = layout::kMbSubEntries + index * layout::kMbSubEntrySize;
    at = Load(block + entry_offset, layout::kMbSubEntrySize, "sub-allocated entry", m_chunks);
    const std::uint8_t start_units = Byte(at);
    const std::uint8_t length_units = Byte(at + 1);
    const std::uint8_t length_rest = Byte(at + 4);
    if (start_units == 0) Fail(block + entry_offset, "sub-allocated entry " + std::to_string(index) + " is unused");
    const std::uint64_t stored_length =
        length_units == 0 ? 0 : std::uint64_t{length_units - 1u} * layout::kMbSubUnit + length_rest;
    if (stored_length != length) {
      Fail(block + entry_offset, "sub-allocated entry " + std::to_string(index) + " holds " +
                                     std::to_string(stored_length) + " bytes, its record says " +
                                     std::to_string(length));
    }
    data_offset = block + std::uint64_t{start_units} * layout::kMbSubUnit;
    // A graphic keeps its 8-byte header here too, in front of the image.
    if (graphic) {
      if (length < layout::kMbGraphicHeaderSize) Fail(block, "a graphic shorter than its own header");
      data_offset += layout::kMbGraphicHeaderSize;
      data_length -= layout::kMbGraphicHeaderSize;
    }
    if (data_offset + data_length > block + layout::kMbBlockSize) {
      Fail(block + entry_offset, "sub-allocated entry " + std::to_string(index) + " runs past its 4096-byte block");
    }
  } else {
    Fail(block, "a blob reference points at a block of type " + std::to_string(type) +
                    " (expected 2, a blob of its own, or 3, sub-allocated)");
  }
  // The whole blob within the file, checked before any of it is read.
  if (data_offset > m_file->Size() || data_length > m_file->Size() - data_offset) {
    Fail(data_offset, "blob of " + std::to_string(data_length) + " bytes runs past the end of the file (" +
                          std::to_string(m_file->Size()) + " bytes)");
  }
  return {data_offset, data_length};
}

}  // namespace orvinel::engine::paradox
