#include "engine/dbase/dbase_records.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/code_page.h"
#include "engine/dbase/dbase_layout.h"
#include "engine/dbase/dbase_memo.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbase/dbase_values.h"
#include "engine/dbase/dbf_header.h"
#include "engine/dbi_errors.h"
#include "engine/read_only_file.h"
#include "engine/table_files.h"

namespace orvinel::engine {

using namespace dbase;

namespace {

// Records are read about this many bytes at a time (at least one record).
constexpr std::size_t kChunkBytes = 256 * 1024;

// The length of a text field without its padding of blanks (or zero bytes) on the right. Eight
// bytes at a time: most fields end in a run of blanks.
[[gnu::always_inline]] inline std::size_t TrimmedLength(const std::uint8_t* stored, std::size_t size) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  while (size >= 8) {
    std::uint64_t word;
    std::memcpy(&word, stored + size - 8, 8);
    if (word != kBlanks) {
      // The blanks at the word's end, the last byte being the highest on a little-endian machine.
      if constexpr (std::endian::native == std::endian::little) size -= static_cast<std::size_t>(std::countl_zero(word ^ kBlanks)) / 8;
      break;
    }
    size -= 8;
  }
  while (size > 0 && (stored[size - 1] == ' ' || stored[size - 1] == 0)) --size;
  return size;
}

// How the bytes of one field become its value.
enum class Decoder : std::uint8_t {
  character,         // C: text, blanks on the right
  varchar,           // V: text whose length may be in its last byte
  varbinary,         // Q: bytes, as V
  numeric,           // N, F: decimal text
  date,              // D: YYYYMMDD
  logical,           // L
  memo,              // M, G, P, W, and dBASE B: a block number in the memo file
  vfp_double,        // Visual FoxPro B: little-endian double
  vfp_integer,       // Visual FoxPro I: little-endian 32-bit
  currency,          // Y: little-endian 64-bit, 4 decimals
  vfp_datetime,      // T (and Visual FoxPro @): Julian day and milliseconds
  level7_integer,    // level-7 I and +
  level7_double,     // level-7 O
  level7_timestamp,  // level-7 @
  bytes,             // anything else kept as stored (a visible 0 column)
};

struct Column {
  Decoder decoder = Decoder::bytes;
  std::size_t offset = 0;  // in the record, the deletion flag at 0
  std::size_t width = 0;
  int null_bit = -1;       // Visual FoxPro: bit in _NullFlags that marks the value null
  int varlength_bit = -1;  // V, Q: bit that says the length is in the field's last byte
};

struct DecoderChoice {
  Decoder decoder;
  std::size_t width = 0;  // the width the stored form needs; 0 for any
};

DecoderChoice ChooseDecoder(const DbfHeader& header, const DbfFieldDescriptor& descriptor) {
  const bool visual_foxpro = header.family == DbfFamily::visual_foxpro;
  const bool binary = visual_foxpro && (descriptor.flags & layout::kFoxFieldBinary) != 0;
  switch (descriptor.type) {
    case 'C': return {binary ? Decoder::bytes : Decoder::character};
    case 'V': return {binary ? Decoder::varbinary : Decoder::varchar};
    case 'Q': return {Decoder::varbinary};
    case 'N':
    case 'F': return {Decoder::numeric};
    case 'D': return {Decoder::date};
    case 'L': return {Decoder::logical, 1};
    case 'M':
    case 'G':
    case 'P':
    case 'W': return {Decoder::memo};
    case 'B': return visual_foxpro ? DecoderChoice{Decoder::vfp_double, 8} : DecoderChoice{Decoder::memo};
    case 'I': return header.level7 ? DecoderChoice{Decoder::level7_integer, 4} : DecoderChoice{Decoder::vfp_integer, 4};
    case '+': return visual_foxpro ? DecoderChoice{Decoder::vfp_integer, 4} : DecoderChoice{Decoder::level7_integer, 4};
    case 'Y': return {Decoder::currency, 8};
    case 'T': return {Decoder::vfp_datetime, layout::kVfpDateTimeSize};
    case '@': return header.level7 ? DecoderChoice{Decoder::level7_timestamp, 8} : DecoderChoice{Decoder::vfp_datetime, 8};
    case 'O': return {Decoder::level7_double, 8};
    default: return {Decoder::bytes};
  }
}

MemoLayout MemoLayoutOf(const DbfHeader& header, bool fpt_file) {
  if (fpt_file) return MemoLayout::foxpro;
  // Only dBASE III marks its memo file with 0x83; every later version writes the length-headed blocks.
  return header.version == layout::kVersionDbase3Memo ? MemoLayout::dbase3 : MemoLayout::dbase4;
}

class DbaseRecordReader final : public RecordReader {
 public:
  DbaseRecordReader(const std::filesystem::path& dbf_file, const DriverOptions& options);

  const std::vector<TFieldDef>& Fields() const override { return m_fields; }
  std::uint64_t RecordCount() const override { return m_header.record_count; }
  bool Next() override;
  std::uint64_t RecordNumber() const override { return m_current + 1; }
  void ReadValue(int index, FieldValue& value) override;
  void ReadValues(std::vector<FieldValue>& values) override;
  void MemoText(std::string_view bytes, std::string& text) override;
  std::optional<std::uint64_t> PiecesLength(int index) override;
  std::unique_ptr<ValuePieces> ReadPieces(int index) override;
  std::unique_ptr<MemoTextPieces> MemoTextInPieces(int index) override;

 private:
  // The memo block field `index` of the current record points at; 0 for none.
  std::uint64_t MemoBlockOf(int index);
  std::uint64_t MemoBlock(const Column& column, const std::uint8_t* stored) const;
  void PlanColumns();
  [[gnu::always_inline]] void Decode(const Column& column, FieldValue& value);
  void LoadChunk(std::uint64_t first);
  bool FlagSet(int bit) const;
  void ReadMemo(const Column& column, const std::uint8_t* stored, FieldValue& value);
  const DbaseMemoFile& MemoFile();
  [[noreturn]] void FailInRecord(const Column& column, const std::string& what) const;
  // Kept out of ReadValue, which runs for every value.
  [[noreturn, gnu::cold, gnu::noinline]] void FailCall(int index) const;
  [[noreturn, gnu::cold, gnu::noinline]] void FailVariableLength(const Column& column, std::size_t size) const;
  EDBEngineError InRecord(const EDBEngineError& error) const;

  std::filesystem::path m_path;
  DirectoryListings* m_listings;  // the session's, for the memo file
  bool m_deleted_records;         // the records marked deleted are read too
  DbfHeader m_header;
  std::vector<TFieldDef> m_fields;
  std::vector<Column> m_columns;  // one per visible field
  std::optional<Column> m_null_flags;
  ReadOnlyFile m_file;
  TextDecoder m_text;

  std::vector<std::uint8_t> m_chunk;
  std::size_t m_chunk_capacity = 1;  // records
  std::uint64_t m_chunk_first = 0;
  std::uint64_t m_chunk_records = 0;
  std::uint64_t m_next = 0;
  std::uint64_t m_current = 0;
  const std::uint8_t* m_record = nullptr;

  std::unique_ptr<DbaseMemoFile> m_memo;
};

DbfHeader ReadHeader(const std::filesystem::path& dbf_file) {
  return ReadDbfHeader(ReadFileHead(dbf_file, layout::kMaxHeaderLength), dbf_file.string());
}

DbaseRecordReader::DbaseRecordReader(const std::filesystem::path& dbf_file, const DriverOptions& options)
    : m_path(dbf_file),
      m_listings(options.listings),
      m_deleted_records(options.deleted_records),
      m_header(ReadHeader(dbf_file)),
      m_file(dbf_file),
      m_text(DbfCodePage(dbf_file, m_header, options).code_page) {
  m_fields = DbfFieldDefinitions(m_header, m_text.CodePage(), options);
  PlanColumns();

  // The header's count is authoritative; records after it are not part of the table. A count the
  // file cannot hold is damage (a cut file), found here before any record is handed out.
  const std::uint64_t length = m_header.record_length;
  const std::uint64_t size = m_file.Size();
  const std::uint64_t whole = size > m_header.first_record ? (size - m_header.first_record) / length : 0;
  if (m_header.record_count > whole) {
    const std::uint64_t missing = m_header.first_record + whole * length;
    throw EDBEngineError(DBIERR_FILECORRUPT,
                         {{"Table", m_path.string()}, {"File", m_path.string()}, {"Record", std::to_string(whole + 1)}},
                         AtOffset(missing, "the header states " + std::to_string(m_header.record_count) +
                                               " records of " + std::to_string(length) + " bytes from offset " +
                                               HexOffset(m_header.first_record) + ", the file (" +
                                               std::to_string(size) + " bytes) holds " + std::to_string(whole)));
  }
  m_chunk_capacity = std::max<std::size_t>(1, kChunkBytes / length);
}

void DbaseRecordReader::PlanColumns() {
  const auto fail = [&](const DbfFieldDescriptor& descriptor, const std::string& what) {
    throw EDBEngineError(DBIERR_HEADERCORRUPT, {{"File", m_path.string()}},
                         AtOffset(descriptor.offset, "field " + DecodeText(descriptor.raw_name, 0) + " " + what));
  };
  // Visual FoxPro gives out _NullFlags bits in field order: a V or Q field takes one for "length in
  // the last byte", then a nullable field one for "null".
  int next_bit = 0;
  std::size_t offset = 1;  // after the deletion flag
  for (const auto& descriptor : m_header.fields) {
    Column column;
    column.offset = offset;
    column.width = descriptor.width;
    offset += descriptor.width;
    if (descriptor.system_column) {
      if (descriptor.type == layout::kNullFlagsType) m_null_flags = column;
      continue;
    }
    const DecoderChoice choice = ChooseDecoder(m_header, descriptor);
    column.decoder = choice.decoder;
    if (choice.width != 0 && descriptor.width != choice.width) {
      fail(descriptor, "of type " + std::string(1, descriptor.type) + " is " + std::to_string(descriptor.width) +
                           " bytes wide; its values take " + std::to_string(choice.width));
    }
    if (m_header.family == DbfFamily::visual_foxpro) {
      if (descriptor.type == 'V' || descriptor.type == 'Q') column.varlength_bit = next_bit++;
      if (descriptor.flags & layout::kFoxFieldNullable) column.null_bit = next_bit++;
    }
    m_columns.push_back(column);
  }
  if (!m_null_flags) {
    // Without the column no value is null or shortened.
    for (auto& column : m_columns) column.null_bit = column.varlength_bit = -1;
  } else if (static_cast<std::size_t>(next_bit) > m_null_flags->width * 8) {
    for (const auto& descriptor : m_header.fields) {
      if (descriptor.system_column && descriptor.type == layout::kNullFlagsType) {
        fail(descriptor, "holds " + std::to_string(m_null_flags->width * 8) + " bits; the nullable and variable-length fields need " +
                             std::to_string(next_bit));
      }
    }
  }
}

bool DbaseRecordReader::Next() {
  for (;;) {
    if (m_next >= m_header.record_count) {
      m_record = nullptr;
      return false;
    }
    if (m_next >= m_chunk_first + m_chunk_records) LoadChunk(m_next);
    m_current = m_next++;
    m_record = m_chunk.data() + (m_current - m_chunk_first) * m_header.record_length;
    if (m_deleted_records || m_record[0] != layout::kRecordDeleted) return true;
  }
}

void DbaseRecordReader::LoadChunk(std::uint64_t first) {
  const std::size_t length = m_header.record_length;
  const auto records = static_cast<std::size_t>(std::min<std::uint64_t>(m_chunk_capacity, m_header.record_count - first));
  m_chunk.resize(records * length);
  const std::uint64_t offset = m_header.first_record + first * length;
  const std::size_t got = m_file.ReadAt(offset, m_chunk.data(), m_chunk.size());
  if (got < m_chunk.size()) {
    // The file was cut after it was opened.
    throw EDBEngineError(DBIERR_FILECORRUPT,
                         {{"Table", m_path.string()}, {"File", m_path.string()},
                          {"Record", std::to_string(first + got / length + 1)}},
                         AtOffset(offset + got, "the file ends inside the record"));
  }
  m_chunk_first = first;
  m_chunk_records = records;
}

bool DbaseRecordReader::FlagSet(int bit) const {
  return bit >= 0 && (m_record[m_null_flags->offset + static_cast<std::size_t>(bit / 8)] >> (bit % 8) & 1) != 0;
}

EDBEngineError DbaseRecordReader::InRecord(const EDBEngineError& error) const {
  return error.WithContext("Record", std::to_string(RecordNumber())).WithContext("Table", m_path.string());
}

void DbaseRecordReader::FailInRecord(const Column& column, const std::string& what) const {
  const std::uint64_t offset = m_header.first_record + m_current * m_header.record_length + column.offset;
  throw InRecord(EDBEngineError(DBIERR_FILECORRUPT, {{"File", m_path.string()}}, AtOffset(offset, what)));
}

void DbaseRecordReader::FailCall(int index) const {
  throw EDBEngineError(DBIERR_INVALIDPARAM, {{"Table", m_path.string()}},
                       m_record ? "field " + std::to_string(index) + " is not one of the table's " +
                                      std::to_string(m_columns.size())
                                : "no current record");
}

void DbaseRecordReader::FailVariableLength(const Column& column, std::size_t size) const {
  FailInRecord(column, "variable-length value states " + std::to_string(size) + " bytes in a field of " +
                           std::to_string(column.width));
}

void DbaseRecordReader::ReadValue(int index, FieldValue& value) {
  if (!m_record || index < 0 || static_cast<std::size_t>(index) >= m_columns.size()) FailCall(index);
  Decode(m_columns[static_cast<std::size_t>(index)], value);
}

void DbaseRecordReader::ReadValues(std::vector<FieldValue>& values) {
  if (!m_record) FailCall(0);
  values.resize(m_columns.size());
  FieldValue* value = values.data();
  for (const Column& column : m_columns) Decode(column, *value++);
}

inline void DbaseRecordReader::Decode(const Column& column, FieldValue& value) {
  const std::uint8_t* stored = m_record + column.offset;
  const auto text = [&](std::size_t size) { return std::string_view(reinterpret_cast<const char*>(stored), size); };
  if (FlagSet(column.null_bit)) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  switch (column.decoder) {
    case Decoder::character: {
      const std::size_t size = TrimmedLength(stored, column.width);
      if (size == 0) {
        value.kind = FieldValue::Kind::null;
        return;
      }
      value.kind = FieldValue::Kind::text;
      m_text.Decode(text(size), value.text);
      return;
    }
    case Decoder::varchar:
    case Decoder::varbinary: {
      std::size_t size = column.width;
      if (FlagSet(column.varlength_bit)) {
        size = column.width == 0 ? 0 : stored[column.width - 1];
        if (size >= column.width) FailVariableLength(column, size);
      }
      // Blank is null, as for C: an empty value, or for text one of only blanks.
      const bool blank = column.decoder == Decoder::varbinary
                             ? size == 0
                             : std::all_of(stored, stored + size, [](std::uint8_t b) { return b == ' ' || b == 0; });
      if (blank) {
        value.kind = FieldValue::Kind::null;
      } else if (column.decoder == Decoder::varbinary) {
        value.kind = FieldValue::Kind::bytes;
        value.text.assign(text(size));
      } else {
        value.kind = FieldValue::Kind::text;
        m_text.Decode(text(size), value.text);
      }
      return;
    }
    case Decoder::numeric: DecodeNumericText(text(column.width), value); return;
    case Decoder::date: DecodeDateText(text(column.width), value); return;
    case Decoder::logical: DecodeLogical(static_cast<char>(stored[0]), value); return;
    case Decoder::memo: ReadMemo(column, stored, value); return;
    case Decoder::vfp_double:
      value.kind = FieldValue::Kind::number;
      value.number = std::bit_cast<double>(LittleEndian64(stored));
      return;
    case Decoder::vfp_integer:
      value.kind = FieldValue::Kind::integer;
      value.integer = static_cast<std::int32_t>(LittleEndian32(stored));
      return;
    case Decoder::currency:
      DecodeScaledInteger(static_cast<std::int64_t>(LittleEndian64(stored)), layout::kCurrencyDecimals, value);
      return;
    case Decoder::vfp_datetime: DecodeVfpDateTime(std::span<const std::uint8_t, 8>(stored, 8), value); return;
    case Decoder::level7_integer: DecodeLevel7Integer(std::span<const std::uint8_t, 4>(stored, 4), value); return;
    case Decoder::level7_double: DecodeLevel7Double(std::span<const std::uint8_t, 8>(stored, 8), value); return;
    case Decoder::level7_timestamp: DecodeLevel7Timestamp(std::span<const std::uint8_t, 8>(stored, 8), value); return;
    case Decoder::bytes:
      value.kind = FieldValue::Kind::bytes;
      value.text.assign(text(column.width));
      return;
  }
}

std::uint64_t DbaseRecordReader::MemoBlock(const Column& column, const std::uint8_t* stored) const {
  std::uint64_t block = 0;
  if (column.width == layout::kBinaryMemoPointerSize) {
    block = LittleEndian32(stored);
  } else {
    // Digits, blank-padded on either side; blanks alone are an empty memo.
    std::size_t first = 0;
    std::size_t end = column.width;
    while (first < end && (stored[first] == ' ' || stored[first] == 0)) ++first;
    while (end > first && (stored[end - 1] == ' ' || stored[end - 1] == 0)) --end;
    for (std::size_t i = first; i < end; ++i) {
      if (stored[i] < '0' || stored[i] > '9' || end - first > 19) {
        std::string shown;
        for (std::size_t j = 0; j < column.width; ++j) shown += (stored[j] >= 0x20 && stored[j] < 0x7F) ? static_cast<char>(stored[j]) : '?';
        FailInRecord(column, "memo block number \"" + shown + "\" is not a number");
      }
      block = block * 10 + (stored[i] - '0');
    }
  }
  return block;
}

void DbaseRecordReader::ReadMemo(const Column& column, const std::uint8_t* stored, FieldValue& value) {
  const std::uint64_t block = MemoBlock(column, stored);
  if (block == 0) {
    value.kind = FieldValue::Kind::null;
    return;
  }
  try {
    MemoFile().Read(block, value.text);
  } catch (const EDBEngineError& error) {
    throw InRecord(error);
  }
  value.kind = value.text.empty() ? FieldValue::Kind::null : FieldValue::Kind::bytes;
}

void DbaseRecordReader::MemoText(std::string_view bytes, std::string& text) {
  // A memo that holds NUL is no text typed in an editor (an image, say): kept byte for byte.
  if (bytes.find(layout::kSoftReturn) == std::string_view::npos || bytes.find('\0') != std::string_view::npos) {
    m_text.Decode(bytes, text);
    return;
  }
  std::string typed;
  typed.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t soft = std::min(bytes.find(layout::kSoftReturn, at), bytes.size());
    typed.append(bytes.substr(at, soft - at));
    at = soft + layout::kSoftReturn.size();
  }
  m_text.Decode(typed, text);
}

std::uint64_t DbaseRecordReader::MemoBlockOf(int index) {
  if (!m_record || index < 0 || static_cast<std::size_t>(index) >= m_columns.size()) FailCall(index);
  const Column& column = m_columns[static_cast<std::size_t>(index)];
  if (column.decoder != Decoder::memo || FlagSet(column.null_bit)) return 0;
  return MemoBlock(column, m_record + column.offset);
}

std::optional<std::uint64_t> DbaseRecordReader::PiecesLength(int index) {
  const std::uint64_t block = MemoBlockOf(index);
  if (block == 0) return std::nullopt;
  try {
    return MemoFile().Length(block);
  } catch (const EDBEngineError& error) {
    throw InRecord(error);
  }
}

std::unique_ptr<ValuePieces> DbaseRecordReader::ReadPieces(int index) {
  const std::uint64_t block = MemoBlockOf(index);
  if (block == 0) return RecordReader::ReadPieces(index);
  try {
    return MemoFile().Pieces(block);
  } catch (const EDBEngineError& error) {
    throw InRecord(error);
  }
}

namespace {

// MemoText in pieces for a code page decoded byte by byte: the soft returns left out unless the
// memo holds NUL, which the caller finds out first.
class DbaseMemoTextPieces final : public MemoTextPieces {
 public:
  DbaseMemoTextPieces(TextDecoder& decoder, bool keep_soft_returns)
      : m_decoder(decoder), m_keep_soft_returns(keep_soft_returns) {}

  void Decode(std::string_view bytes, std::string& text) override {
    if (m_keep_soft_returns) {
      Append(bytes, text);
      return;
    }
    m_bytes.assign(m_waiting);
    m_waiting.clear();
    m_bytes.append(bytes);
    // A soft return's first byte at the end waits: the next piece may complete it.
    std::string_view rest = m_bytes;
    if (!rest.empty() && rest.back() == layout::kSoftReturn.front()) {
      m_waiting = rest.back();
      rest.remove_suffix(1);
    }
    m_typed.clear();
    for (std::size_t at = 0; at < rest.size();) {
      const std::size_t soft = std::min(rest.find(layout::kSoftReturn, at), rest.size());
      m_typed.append(rest.substr(at, soft - at));
      at = soft + layout::kSoftReturn.size();
    }
    Append(m_typed, text);
  }
  void Finish(std::string& text) override {
    Append(m_waiting, text);
    m_waiting.clear();
  }

 private:
  void Append(std::string_view bytes, std::string& text) {
    m_decoder.Decode(bytes, m_decoded);
    text += m_decoded;
  }

  TextDecoder& m_decoder;
  bool m_keep_soft_returns;
  std::string m_waiting;
  std::string m_bytes;
  std::string m_typed;
  std::string m_decoded;
};

}  // namespace

std::unique_ptr<MemoTextPieces> DbaseRecordReader::MemoTextInPieces(int index) {
  if (!m_text.DecodesByteByByte()) return RecordReader::MemoTextInPieces(index);
  // As MemoText: a memo that holds NUL keeps its bytes, soft returns included.
  bool holds_nul = false;
  const auto pieces = ReadPieces(index);
  for (std::string piece; !holds_nul && pieces->Next(piece, 1 << 18);) {
    holds_nul = piece.find('\0') != std::string::npos;
  }
  return std::make_unique<DbaseMemoTextPieces>(m_text, holds_nul);
}

const DbaseMemoFile& DbaseRecordReader::MemoFile() {
  if (m_memo) return *m_memo;
  const std::filesystem::path directory = m_path.parent_path();
  const std::string base = m_path.stem().string();
  const bool foxpro = m_header.family != DbfFamily::dbase;
  const std::string expected = foxpro ? ".FPT" : ".DBT";
  // The family's extension first; a table converted between products may keep the other one.
  for (const std::string& extension : {expected, std::string(foxpro ? ".DBT" : ".FPT")}) {
    if (const auto found = FindFileIgnoringCase(directory, base + extension, m_listings)) {
      m_memo = std::make_unique<DbaseMemoFile>(*found, MemoLayoutOf(m_header, extension == ".FPT"));
      return *m_memo;
    }
  }
  const std::filesystem::path missing = directory / (base + expected);
  throw EDBEngineError(DBIERR_BLOBFILEMISSING, {{"File", missing.string()}},
                       "the table keeps its memo values in " + missing.filename().string() + ", which is not there");
}

}  // namespace

std::unique_ptr<RecordReader> OpenDbaseRecords(const std::filesystem::path& dbf_file, const DriverOptions& options) {
  return std::make_unique<DbaseRecordReader>(dbf_file, options);
}

}  // namespace orvinel::engine
