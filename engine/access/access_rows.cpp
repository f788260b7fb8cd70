#include "engine/access/access_rows.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>

#include "engine/access/access_guard.h"
#include "engine/access/access_layout.h"
#include "engine/access/access_values.h"
#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"

namespace orvinel::engine::access {
namespace {

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

std::uint64_t Read64(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint64_t>(Read32(bytes, offset)) | static_cast<std::uint64_t>(Read32(bytes, offset + 4)) << 32;
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::vector<RowColumn> RowColumns(const MdbTableDef& table) {
  std::vector<RowColumn> columns;
  for (unsigned i = 0; i < table.num_cols; ++i) {
    const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, i));
    columns.push_back({column->is_fixed != 0, static_cast<unsigned>(column->col_num),
                       static_cast<unsigned>(column->fixed_offset), static_cast<unsigned>(column->col_size),
                       column->var_col_num});
  }
  return columns;
}

std::optional<std::vector<std::uint32_t>> TablePages(MdbHandle* mdb, const MdbTableDef& table, std::uint64_t page_count) {
  const auto page_size = static_cast<std::size_t>(mdb->fmt->pg_size);
  return UsageMapPages({static_cast<const std::uint8_t*>(table.usage_map), table.usage_map ? table.map_sz : 0},
                       page_count, page_size, [&](std::uint32_t page) -> const std::uint8_t* {
                         if (mdb_read_alt_pg(mdb, page) != static_cast<ssize_t>(page_size)) return nullptr;
                         return static_cast<const std::uint8_t*>(mdb->alt_pg_buf);
                       });
}

bool ReadLibraryPage(MdbHandle* mdb, std::uint32_t page, std::uint64_t page_count, std::string& failure) {
  failure.clear();
  // Past the end the library would complain and fill the page with zeros.
  if (page >= page_count) return false;
  const LibraryMessages messages;
  if (mdb_read_pg(mdb, page) == static_cast<ssize_t>(mdb->fmt->pg_size)) return true;
  failure = messages.Explain("");
  return false;
}

std::string RowCountBeyondPage(std::uint32_t page, std::uint64_t rows, std::size_t page_size, std::size_t row_count_offset) {
  return "data page " + std::to_string(page) + " claims " + CountOf(rows, "row", "rows") + ", more than the " +
         std::to_string(layout::MostRowSlots(page_size, row_count_offset)) + " slots it can hold";
}

AccessRows::AccessRows(const AccessDatabase& database, MdbTableDef& table)
    : m_database(database), m_table(table), m_columns(RowColumns(table)) {
  m_page_count = database.PageCount();
  const LibraryMessages messages;  // a bitmap page that cannot be read marks no pages: nothing to tell
  auto pages = TablePages(database.Handle(), table, m_page_count);
  if (!pages) Fail("the usage map that lists its data pages is damaged");
  m_data_pages = std::move(*pages);
}

bool AccessRows::Next() {
  MdbHandle* mdb = m_database.Handle();
  if (m_table.num_cols == 0) return false;
  const auto page_size = static_cast<std::size_t>(m_database.Header().page_size);
  const int row_count_offset = mdb->fmt->row_count_offset;
  std::string failure;
  while (true) {
    if (m_page == 0) {
      // The next page the usage map marks that is a data page of this table.
      if (m_next_page == m_data_pages.size()) return false;
      const std::uint32_t page = m_data_pages[m_next_page++];
      if (!ReadPage(page, failure) || mdb->pg_buf[0] != MDB_PAGE_DATA ||
          Read32({mdb->pg_buf, page_size}, layout::kDataPageOwnerOffset) != m_table.entry->table_pg) {
        continue;
      }
      m_page = page;
      m_slot = 0;
    } else if (mdb->cur_pg != m_page) {
      // A moved row's page was read in between: back to the page being walked.
      if (!ReadPage(m_page, failure)) Fail("its data page cannot be read again" + failure);
    }
    const int rows = RowsOnPage();
    if (m_slot >= rows) {
      m_page = 0;
      continue;
    }
    const int slot = m_slot++;
    const auto slot_word =
        static_cast<std::uint32_t>(mdb_get_int16(mdb->pg_buf, row_count_offset + 2 + 2 * slot)) & 0xFFFF;
    // A deleted row, or a row that moved: the latter is read where its old slot points.
    if (slot_word & layout::kRowDeleted) continue;
    int row = slot;
    if (slot_word & layout::kRowMoved) {
      const std::size_t start = slot_word & layout::kRowOffsetMask;
      if (start + layout::kRowPointerSize > page_size) Fail("a moved row's pointer lies outside its page");
      row = mdb->pg_buf[start];
      const std::uint32_t page = static_cast<std::uint32_t>(mdb->pg_buf[start + 1]) |
                                 static_cast<std::uint32_t>(mdb->pg_buf[start + 2]) << 8 |
                                 static_cast<std::uint32_t>(mdb->pg_buf[start + 3]) << 16;
      if (page == 0 || page >= m_page_count) Fail("a moved row points to page " + std::to_string(page) + ", past the file's end");
      if (!ReadPage(page, failure) || mdb->pg_buf[0] != MDB_PAGE_DATA) {
        Fail("a moved row points to page " + std::to_string(page) + ", which is not a data page" + failure);
      }
      if (row >= RowsOnPage()) {
        Fail("a moved row points to row " + std::to_string(row) + " of page " + std::to_string(page) +
             ", which holds fewer rows");
      }
    }
    int start = 0;
    size_t length = 0;
    if (mdb_find_row(mdb, row, &start, &length) != 0 || length == 0) {
      Fail("row " + std::to_string(row) + " of page " + std::to_string(mdb->cur_pg) + " lies outside its page");
    }
    start &= static_cast<int>(layout::kRowOffsetMask);
    if (!CrackRow({mdb->pg_buf, page_size}, static_cast<std::size_t>(start), length, m_database.IsJet3(), m_columns,
                  m_table.num_var_cols > 0, m_fields)) {
      Fail("row " + std::to_string(row) + " of page " + std::to_string(mdb->cur_pg) + " cannot be read");
    }
    ++m_row_number;
    return true;
  }
}

bool AccessRows::ReadPage(std::uint32_t page, std::string& failure) {
  return ReadLibraryPage(m_database.Handle(), page, m_page_count, failure);
}

int AccessRows::RowsOnPage() const {
  MdbHandle* mdb = m_database.Handle();
  const auto page_size = static_cast<std::size_t>(m_database.Header().page_size);
  const auto row_count_offset = static_cast<std::size_t>(mdb->fmt->row_count_offset);
  const int rows = mdb_get_int16(mdb->pg_buf, static_cast<int>(row_count_offset));
  if (static_cast<std::size_t>(rows) > layout::MostRowSlots(page_size, row_count_offset)) {
    Fail(AtOffset(std::uint64_t{static_cast<std::uint32_t>(mdb->cur_pg)} * page_size,
                  RowCountBeyondPage(static_cast<std::uint32_t>(mdb->cur_pg), static_cast<std::uint64_t>(rows), page_size,
                                     row_count_offset)));
  }
  return rows;
}

void AccessRows::Fail(const std::string& what) const {
  throw EDBEngineError(DBIERR_FILECORRUPT, {{"Table", m_table.name}, {"File", m_database.File().string()}},
                       "after record " + std::to_string(m_row_number) + ": " + what);
}

std::span<const std::uint8_t> AccessRows::RowBytes(const RowField& field) const {
  const MdbHandle* mdb = m_database.Handle();
  const auto page_size = static_cast<std::size_t>(m_database.Header().page_size);
  if (field.start > page_size || field.size > page_size - field.start) return {};
  return {mdb->pg_buf + field.start, field.size};
}

void AccessRows::Invalid(FieldValue& value, const std::string& why) const {
  value.kind = FieldValue::Kind::invalid;
  value.text = why;
}

bool AccessRows::LongValue(std::span<const std::uint8_t> header, std::string& bytes, std::string& failure) {
  bytes.clear();
  if (header.size() < layout::kLongValueHeaderSize) {
    failure = "the long value's header is cut short";
    return false;
  }
  const std::uint32_t flags_and_length = Read32(header, 0);
  const std::uint32_t length = flags_and_length & layout::kLongValueLengthMask;
  if (flags_and_length & layout::kLongValueInline) {
    const auto inline_bytes = header.subspan(layout::kLongValueHeaderSize);
    if (inline_bytes.size() < length) {
      failure = "the value held in the row is shorter than its stated " + std::to_string(length) + " bytes";
      return false;
    }
    bytes.assign(reinterpret_cast<const char*>(inline_bytes.data()), length);
    return true;
  }
  LongValueWalk walk = WalkOf(header);
  while (walk.taken < walk.length) {
    std::span<const std::uint8_t> data;
    if (!NextLongValuePage(walk, data, failure)) return false;
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
  }
  return true;
}

AccessRows::LongValueWalk AccessRows::WalkOf(std::span<const std::uint8_t> header) {
  const std::uint32_t flags_and_length = Read32(header, 0);
  return {flags_and_length & layout::kLongValueLengthMask, Read32(header, layout::kLongValuePointerOffset),
          (flags_and_length & layout::kLongValueSinglePage) != 0};
}

bool AccessRows::NextLongValuePage(LongValueWalk& walk, std::span<const std::uint8_t>& data, std::string& failure) {
  const auto page_size = static_cast<std::size_t>(m_database.Header().page_size);
  // A chain visits each page at most once per row it holds; more steps than pages mean a loop.
  if (walk.page_row == 0 || walk.step++ > m_page_count * 256) {
    failure = "the chain of the long value ends after " + std::to_string(walk.taken) + " of " +
              std::to_string(walk.length) + " bytes";
    return false;
  }
  void* page = nullptr;
  int offset = 0;
  size_t row_length = 0;
  if ((walk.page_row >> 8) >= m_page_count) {
    failure = "page " + std::to_string(walk.page_row >> 8) + " of the long value lies past the file's end";
    return false;
  }
  const LibraryMessages messages;
  // The page is read into the library's second buffer: the row's page stays where it is.
  if (mdb_find_pg_row(m_database.Handle(), static_cast<int>(walk.page_row), &page, &offset, &row_length) != 0 ||
      page == nullptr) {
    failure = messages.Explain("page " + std::to_string(walk.page_row >> 8) + " row " +
                               std::to_string(walk.page_row & 0xFF) + " of the long value cannot be read");
    return false;
  }
  const auto row_start = static_cast<std::size_t>(offset) & layout::kRowOffsetMask;
  if (row_start > page_size || row_length > page_size - row_start) {
    failure = "page " + std::to_string(walk.page_row >> 8) + " of the long value points outside the page";
    return false;
  }
  const std::span<const std::uint8_t> row(static_cast<const std::uint8_t*>(page) + row_start, row_length);
  data = row;
  if (walk.single_page) {
    walk.page_row = 0;
  } else {
    if (row.size() < layout::kLongValueNextPointerSize) {
      failure = "a page of the long value is too short for its link";
      return false;
    }
    walk.page_row = Read32(row, 0);
    data = row.subspan(layout::kLongValueNextPointerSize);
  }
  data = data.first(std::min<std::size_t>(data.size(), walk.length - walk.taken));
  walk.taken += data.size();
  if (walk.single_page && walk.taken < walk.length) {
    failure = "the long value's page holds " + std::to_string(walk.taken) + " of its " + std::to_string(walk.length) +
              " bytes";
    return false;
  }
  return true;
}

std::optional<std::span<const std::uint8_t>> AccessRows::PagedHeader(const AccessColumn& column) const {
  const RowField& field = m_fields[static_cast<std::size_t>(column.index)];
  // Jet 3 memos are decoded whole: their code page's fallback looks at the whole text.
  const bool long_type = column.stored_type == MDB_OLE || (column.stored_type == MDB_MEMO && !m_database.IsJet3());
  if (!long_type || column.calculated || field.is_null || column.complex || column.values_unknown) return std::nullopt;
  const std::span<const std::uint8_t> header = RowBytes(field);
  if (header.size() != field.size || header.size() < layout::kLongValueHeaderSize) return std::nullopt;
  if (Read32(header, 0) & layout::kLongValueInline) return std::nullopt;
  return header;
}

std::optional<std::uint64_t> AccessRows::PagedLength(const AccessColumn& column) const {
  const auto header = PagedHeader(column);
  if (!header) return std::nullopt;
  return Read32(*header, 0) & layout::kLongValueLengthMask;
}

namespace {

// A long value read from its chain of pages a page at a time: `next_page` gives the next page's
// part, false after the last or, with the reason, when the chain cannot be followed. A memo's
// pieces are its text, decoded as the pages come.
class LongValuePieces final : public ValuePieces {
 public:
  using NextPage = std::function<bool(std::span<const std::uint8_t>&, std::string&)>;
  LongValuePieces(NextPage next_page, bool memo) : m_next_page(std::move(next_page)), m_memo(memo) {}

  bool Next(std::string& piece, std::size_t most) override {
    piece.clear();
    if (most == 0 || !m_failure.empty()) return false;
    while (m_at == m_page.size()) {
      if (m_done) return false;
      m_page.clear();
      m_at = 0;
      std::span<const std::uint8_t> data;
      if (!m_next_page(data, m_failure)) {
        if (!m_failure.empty() || !m_memo) return false;
        m_text.Finish(m_page);
        m_done = true;
      } else if (m_memo) {
        m_text.Decode(data, m_page);
      } else {
        m_page.assign(reinterpret_cast<const char*>(data.data()), data.size());
      }
    }
    const std::size_t count = std::min(most, m_page.size() - m_at);
    piece.assign(m_page, m_at, count);
    m_at += count;
    return true;
  }

  std::string Failure() const override { return m_failure; }

 private:
  NextPage m_next_page;
  bool m_memo;
  UnicodeTextPieces m_text;
  std::string m_page;  // the page's bytes or text not yet handed out, from m_at
  std::size_t m_at = 0;
  bool m_done = false;  // the memo's last text was taken
  std::string m_failure;
};

// A memo's pieces are its text already.
class DecodedText final : public MemoTextPieces {
 public:
  void Decode(std::string_view bytes, std::string& text) override { text.append(bytes); }
  void Finish(std::string& /*text*/) override {}
};

}  // namespace

std::unique_ptr<ValuePieces> AccessRows::PagedPieces(const AccessColumn& column) {
  const auto header = PagedHeader(column);
  if (!header) return nullptr;
  auto walk = std::make_shared<LongValueWalk>(WalkOf(*header));
  return std::make_unique<LongValuePieces>(
      [this, walk](std::span<const std::uint8_t>& data, std::string& failure) {
        if (walk->taken == walk->length) return false;
        return NextLongValuePage(*walk, data, failure);
      },
      column.stored_type == MDB_MEMO);
}

std::unique_ptr<MemoTextPieces> AccessRows::DecodedMemoText() { return std::make_unique<DecodedText>(); }

void AccessRows::Read(const AccessColumn& column, FieldValue& value) {
  const RowField& field = m_fields[static_cast<std::size_t>(column.index)];
  value.kind = FieldValue::Kind::null;
  if (column.stored_type == MDB_BOOL) {
    // A Yes/No value is its null flag.
    value.kind = FieldValue::Kind::boolean;
    value.integer = field.is_null ? 0 : 1;
    return;
  }
  if (field.is_null || column.complex || column.values_unknown) return;
  std::span<const std::uint8_t> bytes = RowBytes(field);
  if (bytes.size() != field.size) {
    Invalid(value, "the value lies outside its page");
    return;
  }
  std::string long_value;
  // A calculated memo is stored under the text type, but as a long value like any memo.
  if (column.stored_type == MDB_MEMO || column.stored_type == MDB_OLE ||
      (column.calculated && column.value_type == MDB_MEMO)) {
    std::string failure;
    if (!LongValue(bytes, long_value, failure)) {
      Invalid(value, failure);
      return;
    }
    bytes = AsBytes(long_value);
  }
  if (column.calculated) {
    if (bytes.size() < layout::kCalculatedDataOffset) {
      Invalid(value, "the calculated value is shorter than its prefix");
      return;
    }
    const std::uint32_t length = Read32(bytes, layout::kCalculatedLengthOffset);
    if (length == 0) return;  // no result: the expression gave blank
    const auto data = bytes.subspan(layout::kCalculatedDataOffset);
    if (length > data.size()) {
      Invalid(value, "the calculated value is shorter than its stated " + std::to_string(length) + " bytes");
      return;
    }
    bytes = data.first(length);
  }
  Decode(column, column.value_type, bytes, value);
}

void AccessRows::Decode(const AccessColumn& column, int type, std::span<const std::uint8_t> bytes, FieldValue& value) {
  auto need = [&](std::size_t size) {
    if (bytes.size() >= size) return true;
    Invalid(value, "the value holds " + std::to_string(bytes.size()) + " bytes, " + std::to_string(size) + " needed");
    return false;
  };
  switch (type) {
    case MDB_BOOL:
      if (!need(1)) return;
      value.kind = FieldValue::Kind::boolean;
      value.integer = bytes[0] != 0 ? 1 : 0;
      return;
    case MDB_BYTE:
      if (!need(1)) return;
      value.kind = FieldValue::Kind::integer;
      value.integer = bytes[0];
      return;
    case MDB_INT:
      if (!need(2)) return;
      value.kind = FieldValue::Kind::integer;
      value.integer = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
      return;
    case MDB_LONGINT:
      if (!need(4)) return;
      value.kind = FieldValue::Kind::integer;
      value.integer = static_cast<std::int32_t>(Read32(bytes, 0));
      return;
    case layout::kTypeLargeNumber:
      if (!need(layout::kLargeNumberSize)) return;
      value.kind = FieldValue::Kind::integer;
      value.integer = static_cast<std::int64_t>(Read64(bytes, 0));
      return;
    case MDB_MONEY:
      if (!need(8)) return;
      value.kind = FieldValue::Kind::decimal;
      value.text = CurrencyText(static_cast<std::int64_t>(Read64(bytes, 0)));
      return;
    case MDB_FLOAT:
      if (!need(4)) return;
      value.kind = FieldValue::Kind::number;
      value.number = std::bit_cast<float>(Read32(bytes, 0));
      return;
    case MDB_DOUBLE:
      if (!need(8)) return;
      value.kind = FieldValue::Kind::number;
      value.number = std::bit_cast<double>(Read64(bytes, 0));
      return;
    case MDB_DATETIME: {
      if (!need(8)) return;
      const double days = std::bit_cast<double>(Read64(bytes, 0));
      if (!DateTimeFromDays(days, value.date, value.millisecond)) {
        Invalid(value, "the date value " + std::to_string(days) + " lies outside the years 1 to 9999");
        return;
      }
      value.kind = FieldValue::Kind::timestamp;
      return;
    }
    case layout::kTypeExtendedDateTime:
      if (!ExtendedDateTime(bytes, value.date, value.millisecond)) {
        Invalid(value, "the extended date value is not of the form days:ticks:precision");
        return;
      }
      value.kind = FieldValue::Kind::timestamp;
      return;
    case MDB_TEXT:
    case MDB_MEMO:
      value.kind = FieldValue::Kind::text;
      value.text = m_database.IsJet3()
                       ? DecodeText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                    m_database.CodePage())
                       : DecodeUnicodeText(bytes);
      return;
    case MDB_BINARY:
    case MDB_OLE:
      value.kind = FieldValue::Kind::bytes;
      value.text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return;
    case MDB_REPID:
      if (!need(layout::kGuidSize)) return;
      value.kind = FieldValue::Kind::text;
      value.text = GuidText(bytes);
      return;
    case MDB_NUMERIC:
      if (column.calculated) {
        if (!need(16)) return;
        value.text = OleDecimalText(bytes);
      } else {
        if (!need(layout::kDecimalSize)) return;
        value.text = DecimalText(bytes, column.scale);
      }
      value.kind = FieldValue::Kind::decimal;
      return;
    default:
      Invalid(value, "values of column type " + std::to_string(type) + " are not read");
      return;
  }
}

}  // namespace orvinel::engine::access
