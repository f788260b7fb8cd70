#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvinel::testing {

// dBASE and FoxPro table files built from a description, following the format notes: the header,
// the descriptor end, the records, and the end-of-file mark; memo files (.DBT in both layouts, .FPT)
// built memo by memo.

struct DbfField {
  std::string name;
  char type = 'C';
  std::uint16_t width = 10;  // character fields of FoxPro tables may exceed 255
  std::uint8_t decimals = 0;
  std::uint8_t flags = 0;  // Visual FoxPro: 0x01 system column, 0x02 nullable, 0x04 binary
};

// A record: each field's bytes as stored (see the value helpers below); a shorter value is padded
// with blanks on the right, a longer one cut.
struct DbfRecord {
  std::vector<std::string> values;
  bool deleted = false;
};

// Level-7 standard property: 1 required, 2 minimum, 3 maximum, 4 default (value in record format).
struct DbfProperty {
  std::uint16_t field_number = 1;
  std::uint8_t kind = 1;
  std::string value;
  std::uint16_t generation = 1;
};

// Level-7 referential-integrity rule; it names tags of the two tables.
struct DbfLink {
  bool master = true;
  std::string name;
  std::string other_table;
  std::string this_tag;
  std::string other_tag;
  std::uint16_t field_count = 1;
  bool update_cascade = false;
  bool delete_cascade = false;
  std::uint16_t sequence = 1;  // 0 marks a dropped rule
};

struct DbfTable {
  std::uint8_t version = 0x03;  // 0x03 dBASE III, 0x8B IV/5, 0x04/0x8C level 7, 0xF5 FoxPro 2, 0x30 Visual FoxPro
  std::uint8_t language_driver = 0;
  std::string language_name;  // level 7: e.g. DBWINUS0
  bool production_index = false;
  std::vector<DbfField> fields;
  std::vector<DbfProperty> properties;  // level 7 only
  std::vector<DbfLink> links;           // level 7 only
  std::vector<DbfRecord> records;
  // Exporters' quirks: filler bytes after each record's fields (the header's record length counts
  // them), and the descriptors left without their 0x0D end (the header ends after the last one).
  std::uint16_t record_filler = 0;
  bool descriptor_end = true;
  // Visual FoxPro: the owning database container's path, and whether the table is a container.
  std::string backlink;
  bool database_container = false;
};

struct IndexTagFixture {
  std::string name;
  std::string expression;
  bool field_key = true;  // MDX key format: one plain field
  bool unique = false;
  bool distinct = false;  // level 7 DISTINCT / PRIMARY
  bool descending = false;
  char key_type = 'C';
};

std::vector<std::uint8_t> DbfImage(const DbfTable& table);

// Writes a table of `count` records straight to a file, one record at a time, so that tables far
// larger than memory can be written; `fill` gives record `index` (from 0) its values.
void WriteDbfFile(const std::filesystem::path& path, const DbfTable& table, std::uint64_t count,
                  const std::function<void(std::uint64_t index, DbfRecord& record)>& fill);

// Memo files. dBASE III: 512-byte blocks, each memo ended by 0x1A 0x1A. dBASE IV/5/7: blocks of the
// header's size, each memo headed by FF FF 08 00 and its length counting those 8 bytes. FoxPro:
// big-endian numbers, each memo headed by its type and length.
enum class MemoFormat { dbase3, dbase4, foxpro };

class MemoWriter {
 public:
  // Block size 0: 512 for .DBT, 64 for .FPT. With a path the memos go straight to that file.
  explicit MemoWriter(MemoFormat format, std::uint16_t block_size = 0, const std::filesystem::path& path = {});
  ~MemoWriter();
  MemoWriter(const MemoWriter&) = delete;
  MemoWriter& operator=(const MemoWriter&) = delete;

  // Stores a memo and returns its first block's number. `type` is the .FPT memo type (1 text).
  std::uint32_t Add(std::string_view data, std::uint32_t type = 1);
  // The whole file (header with the next free block); for a memo writer without a path.
  std::vector<std::uint8_t> Image() const;
  std::uint16_t BlockSize() const { return m_block_size; }

 private:
  void Put(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> Header() const;

  MemoFormat m_format;
  std::uint16_t m_block_size;
  std::uint32_t m_next_block = 1;
  std::vector<std::uint8_t> m_blocks;  // without a path: everything after the header
  std::unique_ptr<std::ofstream> m_file;
};

// Field values as a record stores them.
std::string RightAligned(std::string_view text, std::size_t width);  // N, F: digits on the right
std::string MemoPointer(std::uint32_t block, std::size_t width);    // 10 ASCII digits, or 4 bytes LE
std::string LittleEndianInt32(std::int32_t value);                   // Visual FoxPro I
std::string LittleEndianInt64(std::int64_t value);                   // Visual FoxPro Y (value × 10 000)
std::string LittleEndianDouble(double value);                        // Visual FoxPro B
std::string VfpDateTime(std::int32_t julian_day, std::int32_t millisecond);  // T
std::string Level7Timestamp(double milliseconds);  // '@': big-endian double, day 1 = 0001-01-01
// _NullFlags bytes with the given bits set (bit 0 = lowest bit of the first byte).
std::string NullFlags(std::size_t width, const std::vector<int>& bits);
// A production .MDX with the tags in creation order (tag-table entries of 32 bytes, or of 43
// bytes when `long_entries`, as level-7 writers use).
std::vector<std::uint8_t> MdxImage(const std::string& table_base, const std::vector<IndexTagFixture>& tags,
                                   bool long_entries = false);
// A compound .CDX; its tag-name directory lists the tags in name order, in one leaf or, with
// `tags_per_leaf`, in several leaves below an interior root.
std::vector<std::uint8_t> CdxImage(const std::vector<IndexTagFixture>& tags, std::size_t tags_per_leaf = 0);

// Record-format values for level-7 properties.
std::string Level7Long(std::int32_t value);  // 'I' and '+': big-endian with the sign bit inverted
std::string Level7Double(double value);      // 'O': big-endian, sort-order transformed

}  // namespace orvinel::testing
