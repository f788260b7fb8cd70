#include "engine/paradox/paradox_records.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_blob_file.h"
#include "engine/paradox/paradox_code_page.h"
#include "engine/paradox/paradox_encryption.h"
#include "engine/paradox/paradox_field_types.h"
#include "engine/paradox/paradox_header.h"
#include "engine/paradox/paradox_layout.h"
#include "engine/paradox/paradox_values.h"
#include "engine/read_only_file.h"
#include "engine/table_files.h"

namespace orvinel::engine {

using namespace paradox;

namespace {

constexpr std::size_t kReadAhead = 256 * 1024;
// Text in a code page the platform cannot convert is read as Windows Latin-1.
constexpr int kWindowsLatin1 = 1252;

bool IsBlob(std::uint8_t type) {
  return type == layout::kTypeMemo || type == layout::kTypeBinary || type == layout::kTypeFormattedMemo ||
         type == layout::kTypeOle || type == layout::kTypeGraphic;
}

struct FieldPlace {
  std::uint8_t type;
  std::size_t offset;  // in the record
  std::size_t size;    // bytes in the record
};

class ParadoxRecordReader final : public RecordReader {
 public:
  ParadoxRecordReader(const std::filesystem::path& db_file, ParadoxHeader header, const DriverOptions& options)
      : m_header(std::move(header)),
        m_file(db_file),
        m_text(ParadoxTextCodePage(m_header, options).code_page, kWindowsLatin1, TextDecoder::UndefinedBytes::refused),
        m_blobs(FindFileIgnoringCase(db_file.parent_path(), db_file.stem().string() + ".MB", options.listings),
                (db_file.parent_path() / (db_file.stem().string() + ".MB")).string(), m_header.encryption) {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_header.fields.size(); ++i) {
      const ParadoxFieldDescriptor& descriptor = m_header.fields[i];
      TFieldDef field = ParadoxFieldDefinition(descriptor.type, descriptor.size);
      field.Name = DecodeText(descriptor.name, m_text.CodePage());
      field.FieldNo = static_cast<int>(i + 1);
      m_fields.push_back(std::move(field));
      const std::size_t size = descriptor.type == layout::kTypeBcd ? layout::kBcdRecordSize : descriptor.size;
      m_places.push_back({descriptor.type, offset, size});
      offset += size;
    }
    CheckBlockGeometry();
    // No larger than the blocks the file holds: a small table needs no full read-ahead buffer.
    const std::size_t window_blocks =
        std::clamp<std::uint64_t>(m_blocks_available, 1, std::max<std::size_t>(1, kReadAhead / m_block_size));
    m_window.resize(window_blocks * m_block_size);
    m_next_block = m_header.first_data_block;
  }

  const std::vector<TFieldDef>& Fields() const override { return m_fields; }
  std::uint64_t RecordCount() const override { return m_header.record_count; }
  std::uint64_t RecordNumber() const override { return m_record_number; }

  bool Next() override {
    while (m_record_in_block + 1 >= m_records_in_block) {
      if (m_next_block == 0) {
        m_records_in_block = 0;
        m_record_in_block = 0;
        m_current = nullptr;
        return false;
      }
      LoadBlock(m_next_block);
    }
    ++m_record_in_block;
    ++m_record_number;
    m_current = m_block + layout::kBlockHeaderSize + m_record_in_block * m_header.record_size;
    return true;
  }

  void ReadValue(int index, FieldValue& value) override {
    if (m_current == nullptr) FailNoRecord();
    if (index < 0 || static_cast<std::size_t>(index) >= m_places.size()) {
      throw EDBEngineError(DBIERR_INVALIDPARAM, Contexts(m_file.Name(), m_record_number),
                           "field " + std::to_string(index) + " is not in the table");
    }
    Decode(m_places[static_cast<std::size_t>(index)], value);
  }

  std::optional<std::uint64_t> PiecesLength(int index) override {
    const std::optional<BlobInFile> blob = PiecedBlob(index);
    if (!blob) return std::nullopt;
    return blob->extent.length;
  }

  std::unique_ptr<ValuePieces> ReadPieces(int index) override;

  std::unique_ptr<MemoTextPieces> MemoTextInPieces(int index) override;

  void ReadValues(std::vector<FieldValue>& values) override {
    if (m_current == nullptr) FailNoRecord();
    values.resize(m_places.size());
    FieldValue* value = values.data();
    for (const FieldPlace& place : m_places) Decode(place, *value++);
  }

 private:
  [[gnu::always_inline]] void Decode(const FieldPlace& place, FieldValue& value) {
    const std::span<const std::uint8_t> bytes(m_current + place.offset, place.size);
    if (!IsBlob(place.type)) return DecodeParadoxValue(place.type, bytes, m_text, value);
    ReadBlob(place, bytes, value);
  }

  // A blob of the current record kept in the .MB, where it lies there.
  struct BlobInFile {
    std::uint8_t type;
    ParadoxBlobFile::Extent extent;
  };

  // Field `index`'s blob in the current record, when it lies in the .MB and can be read in
  // pieces: a memo only in a code page decoded byte by byte.
  std::optional<BlobInFile> PiecedBlob(int index) {
    if (m_current == nullptr) FailNoRecord();
    if (index < 0 || static_cast<std::size_t>(index) >= m_places.size()) return std::nullopt;
    const FieldPlace& place = m_places[static_cast<std::size_t>(index)];
    if (!IsBlob(place.type) || (place.type == layout::kTypeMemo && !m_text.DecodesByteByByte())) return std::nullopt;
    const BlobReference reference = ReferenceOf(place);
    if (reference.length <= place.size - layout::kBlobReferenceSize) return std::nullopt;
    try {
      return BlobInFile{place.type, m_blobs.Locate(reference.offset_and_index, reference.length,
                                                   place.type == layout::kTypeGraphic)};
    } catch (const EDBEngineError& error) {
      throw InRecord(error);
    }
  }

  EDBEngineError InRecord(const EDBEngineError& error) const {
    return error.WithContext("Record", std::to_string(m_record_number)).WithContext("Table", m_file.Name());
  }

  struct BlobReference {
    std::uint32_t offset_and_index;
    std::uint32_t length;
  };

  BlobReference ReferenceOf(const FieldPlace& place) const {
    const std::uint8_t* reference = m_current + place.offset + place.size - layout::kBlobReferenceSize;
    const auto u32 = [](const std::uint8_t* at) {
      return static_cast<std::uint32_t>(at[0] | (at[1] << 8) | (at[2] << 16)) | (static_cast<std::uint32_t>(at[3]) << 24);
    };
    return {u32(reference + layout::kBlobOffsetAndIndex), u32(reference + layout::kBlobLength)};
  }

  [[noreturn]] void FailNoRecord() const {
    throw EDBEngineError(DBIERR_INVALIDPARAM, Contexts(m_file.Name()), "no current record");
  }

  std::vector<ErrorContext> Contexts(const std::string& file, std::uint64_t record = 0) const {
    std::vector<ErrorContext> contexts{{"Table", m_file.Name()}, {"File", file}};
    if (record > 0) contexts.push_back({"Record", std::to_string(record)});
    return contexts;
  }

  // Damage found while moving to the next record, which is the one named.
  [[noreturn]] void Fail(std::uint64_t offset, const std::string& what) const {
    throw EDBEngineError(DBIERR_FILECORRUPT, Contexts(m_file.Name(), m_record_number + 1),
                         AtOffset(offset, what));
  }

  std::uint64_t BlockOffset(std::uint32_t block) const {
    return m_header.header_size + std::uint64_t{block - 1} * m_block_size;
  }

  // The block size and the number of blocks, judged against the file before any block is read.
  void CheckBlockGeometry() {
    bool known_size = false;
    for (const std::uint8_t kib : layout::kBlockSizesKiB) known_size = known_size || kib == m_header.block_size_kib;
    if (!known_size) {
      throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"Table", m_file.Name()}, {"File", m_file.Name()}},
                           AtOffset(layout::kBlockSizeKiB, "block size " + std::to_string(m_header.block_size_kib) +
                                                               " KiB is not 1, 2, 3, 4, 8, 16 or 32"));
    }
    m_block_size = std::size_t{m_header.block_size_kib} * 1024;
    if (m_header.record_size == 0 || m_header.record_size > m_block_size - layout::kBlockHeaderSize) {
      throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"Table", m_file.Name()}, {"File", m_file.Name()}},
                           AtOffset(layout::kRecordSize, "a record of " + std::to_string(m_header.record_size) +
                                                             " bytes does not fit in a block of " +
                                                             std::to_string(m_block_size) + " bytes"));
    }
    // Blocks that start inside the file; the last one may be cut short.
    const std::uint64_t data_bytes = m_file.Size() > m_header.header_size ? m_file.Size() - m_header.header_size : 0;
    m_blocks_available = (data_bytes + m_block_size - 1) / m_block_size;
  }

  void LoadBlock(std::uint32_t block) {
    const std::uint64_t offset = BlockOffset(block);
    if (block > m_header.blocks_in_file || block > m_blocks_available) {
      Fail(offset, "block " + std::to_string(block) + " is past the end (file holds " +
                       std::to_string(std::min<std::uint64_t>(m_header.blocks_in_file, m_blocks_available)) +
                       " blocks of " + std::to_string(m_block_size) + " bytes)");
    }
    if (m_visited[block]) Fail(offset, "block " + std::to_string(block) + " comes round again: the block chain loops");
    m_visited[block] = true;
    // Chains mostly run through the file in order: read ahead, and take the next blocks from there.
    if (block < m_window_first || block - m_window_first >= m_window_blocks) {
      m_window_bytes = m_file.ReadAt(offset, m_window);
      m_window_first = block;
      m_window_blocks = (m_window_bytes + m_block_size - 1) / m_block_size;
    }
    const std::size_t start = (block - m_window_first) * m_block_size;
    m_block = m_window.data() + start;
    const std::size_t read = std::min(m_block_size, m_window_bytes - start);
    if (m_header.encryption != 0) {
      // Scrambled as a whole: a cut block cannot be read. Each block is loaded once (the chain
      // never comes round again), so it is decrypted in place.
      if (read < m_block_size) Fail(offset, "encrypted block " + std::to_string(block) + " is cut short");
      DecryptParadoxDataBlock({m_block, m_block_size}, m_header.encryption, block);
    }
    if (read < layout::kBlockHeaderSize) Fail(offset, "block " + std::to_string(block) + " is cut short");
    const std::uint16_t next = static_cast<std::uint16_t>(m_block[layout::kBlockNext] | (m_block[layout::kBlockNext + 1] << 8));
    const auto last_record = static_cast<std::int16_t>(m_block[layout::kBlockLastRecord] | (m_block[layout::kBlockLastRecord + 1] << 8));
    std::size_t records = 0;
    if (last_record >= 0) {
      const auto last = static_cast<std::size_t>(last_record);
      if (last % m_header.record_size != 0 ||
          last + m_header.record_size > m_block_size - layout::kBlockHeaderSize) {
        Fail(offset + layout::kBlockLastRecord,
             "block " + std::to_string(block) + ": last record offset " + std::to_string(last) +
                 " is no record boundary inside the block (records of " + std::to_string(m_header.record_size) +
                 " bytes)");
      }
      records = last / m_header.record_size + 1;
      if (layout::kBlockHeaderSize + records * m_header.record_size > read) {
        Fail(offset, "block " + std::to_string(block) + " holds " + std::to_string(records) +
                         " records but the file ends inside them");
      }
    }
    m_next_block = next;
    m_records_in_block = records;
    m_record_in_block = static_cast<std::size_t>(-1);
  }

  void ReadBlob(const FieldPlace& place, std::span<const std::uint8_t> bytes, FieldValue& value) {
    const std::size_t leader = place.size - layout::kBlobReferenceSize;
    const auto [offset_and_index, length] = ReferenceOf(place);
    if (length == 0) {
      value.kind = FieldValue::Kind::null;
      return;
    }
    std::string& blob = place.type == layout::kTypeMemo ? m_memo : value.text;
    if (length <= leader) {
      blob.assign(reinterpret_cast<const char*>(bytes.data()), length);
    } else {
      try {
        m_blobs.Read(offset_and_index, length, place.type == layout::kTypeGraphic, blob);
      } catch (const EDBEngineError& error) {
        throw InRecord(error);
      }
    }
    if (place.type != layout::kTypeMemo) {
      value.kind = FieldValue::Kind::bytes;
      return;
    }
    // Memo text is stored in the table's code page, like alpha text.
    if (m_text.Decode(m_memo, value.text)) {
      value.kind = FieldValue::Kind::text;
    } else {
      SetInvalid(("text:cp" + std::to_string(m_text.CodePage())).c_str(),
                 std::span(reinterpret_cast<const std::uint8_t*>(m_memo.data()), m_memo.size()), value);
    }
  }

  ParadoxHeader m_header;
  ReadOnlyFile m_file;
  TextDecoder m_text;
  ParadoxBlobFile m_blobs;
  std::vector<TFieldDef> m_fields;
  std::vector<FieldPlace> m_places;
  std::size_t m_block_size = 0;
  std::uint64_t m_blocks_available = 0;
  std::vector<std::uint8_t> m_window;  // blocks read ahead
  std::uint32_t m_window_first = 0;    // number of the window's first block
  std::size_t m_window_blocks = 0;
  std::size_t m_window_bytes = 0;
  std::uint8_t* m_block = nullptr;     // the current block, inside the window
  std::uint32_t m_next_block = 0;
  std::bitset<0x10000> m_visited;  // blocks read so far, by number: each is on the chain once
  std::size_t m_records_in_block = 0;
  std::size_t m_record_in_block = 0;
  std::uint64_t m_record_number = 0;
  const std::uint8_t* m_current = nullptr;
  std::string m_memo;  // a memo's stored bytes before decoding
};

// A blob read from the .MB a piece at a time; a memo's pieces decoded as they are read.
class BlobPieces final : public ValuePieces {
 public:
  // `in_record` adds the table and the record to the errors of the .MB.
  BlobPieces(ParadoxBlobFile& blobs, ParadoxBlobFile::Extent extent, TextDecoder* memo_text,
             std::function<EDBEngineError(const EDBEngineError&)> in_record)
      : m_blobs(blobs), m_extent(extent), m_memo_text(memo_text), m_in_record(std::move(in_record)) {}

  bool Next(std::string& piece, std::size_t most) override {
    try {
      return NextPiece(piece, most);
    } catch (const EDBEngineError& error) {
      throw m_in_record(error);
    }
  }

  std::string Failure() const override { return m_failure; }

 private:
  bool NextPiece(std::string& piece, std::size_t most) {
    piece.clear();
    const std::uint64_t left = m_extent.length - m_read;
    if (left == 0 || most == 0 || !m_failure.empty()) return false;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(most, left));
    if (m_memo_text == nullptr) {
      m_blobs.ReadBytes(m_extent.offset + m_read, count, piece);
      m_read += count;
      return true;
    }
    m_blobs.ReadBytes(m_extent.offset + m_read, count, m_stored);
    // Code pages read in pieces decode byte by byte: a piece decodes on its own.
    if (!m_memo_text->Decode(m_stored, piece)) {
      piece.clear();
      Refuse();
      return false;
    }
    m_read += count;
    return true;
  }

  // The piece in m_stored holds a byte the code page lacks: the failure names the first.
  void Refuse() {
    std::string character;
    std::size_t at = 0;
    while (at + 1 < m_stored.size() && m_memo_text->Decode(std::string_view(m_stored).substr(at, 1), character)) ++at;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(m_stored[at]));
    m_failure = "text:cp" + std::to_string(m_memo_text->CodePage()) + ": byte " + std::to_string(m_read + at) +
                " of the memo (" + hex + ") has no character in the code page";
  }

  ParadoxBlobFile& m_blobs;
  ParadoxBlobFile::Extent m_extent;
  TextDecoder* m_memo_text;
  std::function<EDBEngineError(const EDBEngineError&)> m_in_record;
  std::uint64_t m_read = 0;
  std::string m_stored;
  std::string m_failure;
};

// A memo's pieces are its text already.
class DecodedMemoText final : public MemoTextPieces {
 public:
  void Decode(std::string_view bytes, std::string& text) override { text.append(bytes); }
  void Finish(std::string& /*text*/) override {}
};

std::unique_ptr<ValuePieces> ParadoxRecordReader::ReadPieces(int index) {
  const std::optional<BlobInFile> blob = PiecedBlob(index);
  if (!blob) return RecordReader::ReadPieces(index);
  return std::make_unique<BlobPieces>(m_blobs, blob->extent, blob->type == layout::kTypeMemo ? &m_text : nullptr,
                                      [table = m_file.Name(), record = m_record_number](const EDBEngineError& error) {
                                        return error.WithContext("Record", std::to_string(record))
                                            .WithContext("Table", table);
                                      });
}

std::unique_ptr<MemoTextPieces> ParadoxRecordReader::MemoTextInPieces(int index) {
  if (!PiecedBlob(index)) return RecordReader::MemoTextInPieces(index);
  return std::make_unique<DecodedMemoText>();
}

}  // namespace

std::unique_ptr<RecordReader> OpenParadoxRecords(const std::filesystem::path& db_file, const DriverOptions& options) {
  return std::make_unique<ParadoxRecordReader>(db_file, ReadParadoxHeader(db_file, ParadoxFileKind::table), options);
}

}  // namespace orvinel::engine
