#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/access/access_columns.h"
#include "engine/access/access_database.h"
#include "engine/access/access_values.h"
#include "engine/record_reader.h"

namespace orvinel::engine::access {

// Walks the live rows of a table in the file's order (the data pages its usage map marks; a row
// that moved when it grew is read where its old slot points, as the engine does), and decodes the
// values from the row's own bytes, so that what the library converts badly (characters beyond the
// basic plane, GUIDs, days before 1900, empty binary values, calculated columns, extended dates)
// comes out right.
// How a table's rows store its columns, in the order of its column list.
std::vector<RowColumn> RowColumns(const MdbTableDef& table);

// The pages a table's usage map marks among the file's `page_count` pages (see UsageMapPages);
// null when the map is damaged.
std::optional<std::vector<std::uint32_t>> TablePages(MdbHandle* mdb, const MdbTableDef& table, std::uint64_t page_count);

// Reads `page` into the library's page buffer. False when the page lies past the file's
// `page_count` pages or cannot be read whole; then `failure` holds the library's words, if it said
// any, to follow the caller's sentence (" (libmdb: ...)").
bool ReadLibraryPage(MdbHandle* mdb, std::uint32_t page, std::uint64_t page_count, std::string& failure);

// Why a data page's row count cannot be true: "data page 6 claims 65,535 rows, more than the 2041
// slots it can hold".
std::string RowCountBeyondPage(std::uint32_t page, std::uint64_t rows, std::size_t page_size, std::size_t row_count_offset);

class AccessRows {
 public:
  AccessRows(const AccessDatabase& database, MdbTableDef& table);

  // Moves to the next live row; false after the last.
  bool Next();
  // The current row's number, from 1, in the order read.
  std::uint64_t RowNumber() const { return m_row_number; }
  void Read(const AccessColumn& column, FieldValue& value);
  // The length of the current row's OLE value or Jet 4 memo in `column` when it lies on
  // long-value pages (a memo's stored bytes), which PagedPieces hands out a page at a time;
  // nullopt for any other value.
  std::optional<std::uint64_t> PagedLength(const AccessColumn& column) const;
  // That value in pieces (a memo's as its text), null when PagedLength gives nullopt. A chain that
  // cannot be followed ends the pieces with the reason Read gives for the invalid value
  // (ValuePieces::Failure).
  std::unique_ptr<ValuePieces> PagedPieces(const AccessColumn& column);
  // What becomes of a memo's pieces: they are its text already.
  static std::unique_ptr<MemoTextPieces> DecodedMemoText();

 private:
  // Reads `page` into the library's page buffer (see ReadLibraryPage).
  bool ReadPage(std::uint32_t page, std::string& failure);
  // The row count of the page in the library's buffer, checked against what the page can hold.
  int RowsOnPage() const;
  std::span<const std::uint8_t> RowBytes(const RowField& field) const;
  // The whole of a memo or OLE value from its 12-byte header in the row; false with the reason
  // in `failure` when the chain of pages cannot be followed.
  bool LongValue(std::span<const std::uint8_t> header, std::string& bytes, std::string& failure);
  // A long value's chain of pages followed so far.
  struct LongValueWalk {
    std::uint32_t length = 0;
    std::uint32_t page_row = 0;  // the next page (high 24 bits) and row on it
    bool single_page = false;
    std::uint64_t taken = 0;  // bytes taken from the pages so far
    std::uint64_t step = 0;
  };
  static LongValueWalk WalkOf(std::span<const std::uint8_t> header);
  // The next page's part of the value, at most the bytes still wanted, into `data` (valid until
  // the library reads another page); false with the reason in `failure`.
  bool NextLongValuePage(LongValueWalk& walk, std::span<const std::uint8_t>& data, std::string& failure);
  std::optional<std::span<const std::uint8_t>> PagedHeader(const AccessColumn& column) const;
  void Decode(const AccessColumn& column, int type, std::span<const std::uint8_t> bytes, FieldValue& value);
  void Invalid(FieldValue& value, const std::string& why) const;
  [[noreturn]] void Fail(const std::string& what) const;

  const AccessDatabase& m_database;
  MdbTableDef& m_table;
  std::vector<RowColumn> m_columns;
  std::vector<RowField> m_fields;  // of the current row
  std::uint64_t m_row_number = 0;
  std::uint64_t m_page_count = 0;
  // The pages of the usage map, read by us (the library's own walk trusts a damaged map), and the
  // next of them to read.
  std::vector<std::uint32_t> m_data_pages;
  std::size_t m_next_page = 0;
  std::uint32_t m_page = 0;  // the data page being walked; 0 before the first
  int m_slot = 0;            // its next row slot
};

}  // namespace orvinel::engine::access
