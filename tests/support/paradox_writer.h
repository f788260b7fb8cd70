#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvinel::testing {

// Paradox table levels the writer can produce (version ids 3, 4, 9, 11, 12).
enum class ParadoxLevel { v3_0, v3_5, v4, v5, v7 };

struct ParadoxFieldFixture {
  std::string name = {};  // UTF-8; stored in the table's code page
  char type = 'A';   // A N $ D S I L M B F O G T @ + # Y
  int size = 0;      // A, Y: length; M B F O G: leader bytes (0-240); #: decimals; other types: ignored
};

// A secondary index. Without a name, one field, and case-sensitive it is a single-field .Xnn
// index (named after its field); otherwise a composite .XGn index, numbered in list order.
struct ParadoxIndexFixture {
  std::string name = {};
  std::vector<std::string> fields = {};
  bool case_insensitive = false;
  bool descending = false;
  bool unique = false;
  bool maintained = true;
};

enum class ParadoxLookup { none, current_field, all_corresponding, help, all_corresponding_help };

// A validity check. Values are written as a person types them and as the reader hands them back:
// numbers "12.5", dates "2024-01-31", times "13:45:00", timestamps "2024-01-31 13:45:00",
// logicals "TRUE"/"FALSE", text as is.
struct ParadoxCheckFixture {
  std::string field = {};
  bool required = false;
  std::optional<std::string> minimum = {};
  std::optional<std::string> maximum = {};
  std::optional<std::string> default_value = {};
  std::string picture = {};
  ParadoxLookup lookup = ParadoxLookup::none;
  std::string lookup_table = {};  // stored name, e.g. "parts.db"
};

// A referential-integrity constraint in which this table is the dependent.
struct ParadoxConstraintFixture {
  std::string name = {};
  std::vector<std::string> fields = {};  // this table's linking fields
  std::string master_table = {};         // the master's file name as stored, e.g. "customer.db"
  std::vector<int> master_fields = {};   // the master's key field numbers, from 1
  bool cascade = false;             // update rule: cascade, else prohibit
};

// The master side of a constraint, kept in the master's .VAL. WriteParadoxDatabase fills these
// in from the dependents' constraints.
struct ParadoxDependentFixture {
  std::string name = {};
  std::string dependent_table = {};       // the dependent's file name
  std::vector<int> dependent_fields = {}; // its linking field numbers, from 1
  std::vector<int> key_fields = {};       // this table's key field numbers they point at
  bool cascade = false;
};

struct ParadoxTableFixture {
  std::string file_name = "TABLE.DB";  // the family's other files share its base name
  ParadoxLevel level = ParadoxLevel::v7;
  std::vector<ParadoxFieldFixture> fields = {};
  int key_fields = 0;  // the first N fields form the primary key; 0 = unkeyed
  int code_page = 1252;             // level 4+: stored; every level: the encoding of names and text
  std::uint8_t sort_order = 0x4C;   // collation byte; for level 3.x it names the code page
  std::string sort_order_name = "DBWINUS0";
  std::vector<ParadoxIndexFixture> indexes = {};
  std::vector<ParadoxCheckFixture> checks = {};
  std::vector<ParadoxConstraintFixture> constraints = {};
  std::vector<ParadoxDependentFixture> dependents = {};
  std::uint32_t records = 0;  // blank records written into data blocks (when `rows` is empty)
  bool encrypted = false;     // scrambles data blocks and the .MB with the key kEncryptionKey; the header stays readable
  bool write_primary_index = true;
  std::uint32_t last_autoincrement = 0;

  // Records, one text per field as EncodeParadoxValue takes it (empty = blank), timestamps also
  // with milliseconds ("2024-01-31 13:45:00.250"). Blob fields: M text (stored in the code page),
  // B F O G the bytes themselves; a blob longer than its leader goes to the .MB, sub-allocated up
  // to kSubAllocatedLimit bytes, in blocks of its own beyond (graphics always in their own).
  std::vector<std::vector<std::string>> rows = {};
  int block_size_kib = 2;           // 1, 2, 3, 4, 8, 16 or 32
  std::size_t records_per_block = 0;  // 0: as many as fit
  bool deleted_leftovers = false;   // the space after each block's last record holds old (deleted) records
  bool free_block = false;          // one more block, off the chain, full of old records
  bool reverse_chain = false;       // blocks linked last to first, as a keyed table's splits leave them
};

constexpr std::uint32_t kEncryptionKey = 0x1234ABCD;
constexpr std::size_t kSubAllocatedLimit = 1024;

// File images of one table family, by file name (NAME.DB, NAME.PX, NAME.X02, NAME.XG0, NAME.VAL ...).
using ParadoxImages = std::map<std::string, std::vector<std::uint8_t>>;

// Builds the files from the description; a description the format cannot hold raises
// std::invalid_argument.
ParadoxImages BuildParadoxTable(const ParadoxTableFixture& table);

// Writes the family into `directory` and returns the paths written.
std::vector<std::filesystem::path> WriteParadoxTable(const std::filesystem::path& directory,
                                                     const ParadoxTableFixture& table);

// Writes only the .DB of a table whose records are `table.rows` repeated up to `record_count`,
// block after block, without holding the file in memory (large tables for measurements). No blob fields.
std::filesystem::path WriteLargeParadoxTable(const std::filesystem::path& directory, const ParadoxTableFixture& table,
                                             std::uint64_t record_count);
// The same with record `index` (from 0) made by `row_of`, for tables whose rows all differ.
using ParadoxRowSource = std::function<void(std::uint64_t index, std::vector<std::string>& row)>;
std::filesystem::path WriteLargeParadoxTable(const std::filesystem::path& directory, const ParadoxTableFixture& table,
                                             std::uint64_t record_count, const ParadoxRowSource& row_of);

// A blob too long to hold in memory, made piece by piece: `piece_of(offset, piece)` puts into
// `piece` up to kLongBlobPiece of its bytes from `offset` on. A memo's bytes are stored as they
// are made (in the table's code page).
struct ParadoxLongBlob {
  std::uint64_t length = 0;
  std::function<void(std::uint64_t offset, std::string& piece)> piece_of = {};
};
constexpr std::size_t kLongBlobPiece = 1 << 20;

// Writes the family of a table of one record, `table.rows[0]`, whose blob fields named in
// `long_blobs` (M B F O, unencrypted) hold those values instead, each in blocks of its own at the
// end of the .MB, written as they are made. A blob of more than 65535 blocks of 4 KiB keeps the
// count of its blocks modulo 65536, all its 16-bit word can hold.
std::vector<std::filesystem::path> WriteParadoxTableWithLongBlobs(const std::filesystem::path& directory,
                                                                  const ParadoxTableFixture& table,
                                                                  const std::map<std::string, ParadoxLongBlob>& long_blobs);

// Writes several tables; each constraint also lands on its master's side (the master's .VAL).
std::vector<std::filesystem::path> WriteParadoxDatabase(const std::filesystem::path& directory,
                                                        std::vector<ParadoxTableFixture> tables);

}  // namespace orvinel::testing
