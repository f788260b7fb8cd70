#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/record_reader.h"

namespace orvinel::engine::access {

// Decoders for the values of Access columns, from the bytes a row holds. They correct what the
// C library gets wrong (characters beyond the basic plane, the GUID form, days before 1900) and
// never read outside the bytes they are given.

// Text of a Jet 4 / ACE file: UTF-16LE, or the compressed form (FF FE, then runs of one-byte
// characters and, after each zero byte, runs of two-byte characters). Surrogate pairs become one
// character; a lone surrogate becomes U+FFFD.
std::string DecodeUnicodeText(std::span<const std::uint8_t> bytes);

// DecodeUnicodeText of one value given in pieces cut anywhere: the texts of the pieces, and of
// Finish, make the text of the whole.
class UnicodeTextPieces {
 public:
  // Appends the text of `bytes` to `text`; a byte or unit that may pair with the next waits.
  void Decode(std::span<const std::uint8_t> bytes, std::string& text);
  // Appends the text still waiting at the value's end.
  void Finish(std::string& text);

 private:
  enum class Form : std::uint8_t { unknown, compressed, plain };
  void Take(std::uint8_t byte);
  void Flush(std::string& text);

  Form m_form = Form::unknown;
  std::vector<std::uint8_t> m_head;  // the first bytes, until the form is known
  bool m_one_byte_run = true;        // the compressed form's current run
  std::optional<std::uint8_t> m_half;  // the first byte of a two-byte character
  std::vector<std::uint16_t> m_units;  // of the piece; a high surrogate at its end waits
};

// A GUID as the engine writes it: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (16 bytes, the first
// three groups little-endian).
std::string GuidText(std::span<const std::uint8_t> bytes);

// A Decimal column's value: a sign byte (0x80 negative) and a 96- or 128-bit integer in 32-bit
// little-endian words, most significant word first, scaled by 10^-scale. Plain notation, no
// trailing zeros after the point.
std::string DecimalText(std::span<const std::uint8_t> bytes, int scale);

// The decimal value of a calculated column: the 16-byte OLE DECIMAL layout (two reserved bytes,
// scale, sign 0x80 negative, then a 96-bit integer as 32 high and 64 low bits, little-endian).
std::string OleDecimalText(std::span<const std::uint8_t> bytes);

// A Currency value: a 64-bit integer of ten-thousandths.
std::string CurrencyText(std::int64_t ten_thousandths);

// A Date/Time value: days since 1899-12-30 with the time of day as the fraction. Before that day
// the whole part counts back and the fraction still runs forward within the day, so -1.25 is
// 1899-12-29 06:00. Values beyond the years 1-9999 give false.
bool DateTimeFromDays(double days, CivilDate& date, std::int32_t& millisecond);

// A Date/Time Extended value: ASCII "<19 digits>:<19 digits>:<digits>", the days since
// 0001-01-01 and the time of day in 100-nanosecond ticks (cut to milliseconds). False when the
// bytes do not have that form or the day lies beyond 9999-12-31.
bool ExtendedDateTime(std::span<const std::uint8_t> bytes, CivilDate& date, std::int32_t& millisecond);

// The pages a table's usage map marks, in page order, left out page 0 and those at or past
// `page_count` (the file's pages). A map of kind 0 holds the first page it covers, then a bit a
// page; one of kind 1 holds the numbers of bitmap pages, the n-th covering the n-th run of
// (page size - 4) * 8 pages, read through `read_page` (null when it cannot be read). Null for a
// map of another kind or one cut short.
std::optional<std::vector<std::uint32_t>> UsageMapPages(
    std::span<const std::uint8_t> map, std::uint64_t page_count, std::size_t page_size,
    const std::function<const std::uint8_t*(std::uint32_t page)>& read_page);

// A column as a row stores it: its number in the null mask; fixed ones at an offset in the fixed
// part with their size, variable ones by their slot in the offset table (Jet 4; Jet 3 counts the
// variable columns in order instead).
struct RowColumn {
  bool fixed = false;
  unsigned number = 0;
  unsigned fixed_offset = 0;
  unsigned size = 0;
  unsigned var_index = 0;
};

// Where a field's value lies in the page, and whether the null mask says it is null (a Yes/No
// value is that bit). A value may reach past the page: its reader refuses it there.
struct RowField {
  std::size_t start = 0;
  std::size_t size = 0;
  bool is_null = true;
};

// Splits the row at `row_start`, `row_size` bytes, of a data page into its fields, in the order of
// `columns`, as the engine lays rows out: the column count first (2 bytes in Jet 4, 1 in Jet 3),
// the fixed part, the variable values, then from the end backwards the null mask, the count of
// variable columns and their offsets (in Jet 3, one byte each with a jump table for rows past 255
// bytes). A row whose count, mask or offset table lies outside the row gives false: the C
// library would read outside the page there.
bool CrackRow(std::span<const std::uint8_t> page, std::size_t row_start, std::size_t row_size, bool jet3,
              std::span<const RowColumn> columns, bool has_var_columns, std::vector<RowField>& fields);

}  // namespace orvinel::engine::access
