#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_records.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

// Damaged data blocks and .MB files: every outcome is the right rows or an EDBEngineError that
// names the table, the file, the record and the offset; never a crash, a hang or a shorter result.
namespace orvinel::testing {
namespace {

using engine::EDBEngineError;

const std::string kMiddleMemo(300, 'm');   // sub-allocated
const std::string kLongMemo(5000, 'L');    // a block of its own
constexpr std::size_t kHeaderSize = 0x800;  // the writer's header size for these tables
constexpr std::size_t kBlockSize = 1024;
constexpr std::size_t kRecordSize = 2 + 10 + 10;  // S, A10, M with no leader
constexpr std::size_t kMemoReference = 2 + 10;    // in the record

ParadoxTableFixture Table(bool encrypted) {
  ParadoxTableFixture table;
  table.file_name = "DAMAGE.DB";
  table.level = ParadoxLevel::v7;
  table.block_size_kib = 1;
  table.records_per_block = 2;
  table.encrypted = encrypted;
  table.fields = {{"Id", 'S'}, {"Name", 'A', 10}, {"Notes", 'M', 0}};
  table.rows = {{"1", "one", kMiddleMemo}, {"2", "two", kLongMemo}, {"3", "three", "three"}, {"4", "", ""},
                {"5", "five", kMiddleMemo}};
  return table;
}

struct Outcome {
  std::optional<test::RowDump> dump;
  std::optional<EDBEngineError> error;
};

Outcome ReadAll(const std::filesystem::path& db_file) {
  Outcome outcome;
  try {
    auto reader = engine::OpenParadoxRecords(db_file, {});
    outcome.dump = test::DumpRows(*reader);
  } catch (const EDBEngineError& error) {
    outcome.error = error;
  }
  return outcome;
}

// The rows in canonical text, each blob the reader hands out in pieces read so.
Outcome ReadAllInPieces(const std::filesystem::path& db_file) {
  Outcome outcome;
  try {
    auto reader = engine::OpenParadoxRecords(db_file, {});
    test::RowDump dump;
    engine::FieldValue value;
    while (reader->Next()) {
      for (int field = 0; field < static_cast<int>(reader->Fields().size()); ++field) {
        if (reader->PiecesLength(field)) {
          dump.text += engine::CanonicalPieces(*reader->ReadPieces(field)) + "\t";
        } else {
          reader->ReadValue(field, value);
          dump.text += engine::CanonicalValue(value) + "\t";
        }
      }
      dump.text += '\n';
      ++dump.rows;
    }
    outcome.dump = dump;
  } catch (const EDBEngineError& error) {
    outcome.error = error;
  }
  return outcome;
}

void WriteImages(const std::filesystem::path& directory, const ParadoxImages& images) {
  for (const auto& [name, bytes] : images) WriteFileBytes(directory / name, bytes);
}

// Either the full answer, or an error naming the damaged file and, past the header, the record.
void ExpectSameRowsOrNamedError(const Outcome& outcome, const std::string& full_dump, const std::string& damaged_file,
                                bool header_intact) {
  if (outcome.dump) {
    EXPECT_EQ(outcome.dump->text, full_dump) << "a damaged file read as other rows";
    return;
  }
  const EDBEngineError& error = *outcome.error;
  EXPECT_NE(error.Context("File").find(damaged_file), std::string::npos) << error.what();
  if (header_intact) {
    EXPECT_NE(error.Context("Table").find("DAMAGE.DB"), std::string::npos) << error.what();
    EXPECT_FALSE(error.Context("Record").empty()) << error.what();
    EXPECT_NE(error.Detail().find("offset 0x"), std::string::npos) << error.Detail();
  }
}

TEST(ParadoxRecordsDamage, ATableCutAtEveryByteGivesItsRowsOrANamedError) {
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    TempDirectory directory;
    const ParadoxImages images = BuildParadoxTable(Table(encrypted));
    WriteImages(directory.Path(), images);
    const std::string full = ReadAll(directory.Path() / "DAMAGE.DB").dump.value().text;
    const std::vector<std::uint8_t>& db = images.at("DAMAGE.DB");
    // From the end to the start, so that each cut only shortens the file.
    for (std::size_t cut = db.size(); cut-- > 0;) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      std::filesystem::resize_file(directory.Path() / "DAMAGE.DB", cut);
      ExpectSameRowsOrNamedError(ReadAll(directory.Path() / "DAMAGE.DB"), full, "DAMAGE.DB", cut >= kHeaderSize);
      if (HasFailure()) return;
    }
  }
}

// Blobs read whole, and in pieces.
TEST(ParadoxRecordsDamage, ABlobFileCutAtEveryByteGivesItsRowsOrANamedError) {
  for (const bool encrypted : {false, true}) {
    for (const auto read : {ReadAll, ReadAllInPieces}) {
      SCOPED_TRACE(std::string(encrypted ? "encrypted" : "plain") + (read == ReadAll ? ", whole" : ", in pieces"));
      TempDirectory directory;
      const ParadoxImages images = BuildParadoxTable(Table(encrypted));
      WriteImages(directory.Path(), images);
      const std::string full = read(directory.Path() / "DAMAGE.DB").dump.value().text;
      const std::vector<std::uint8_t>& blobs = images.at("DAMAGE.MB");
      for (std::size_t cut = blobs.size(); cut-- > 0;) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::filesystem::resize_file(directory.Path() / "DAMAGE.MB", cut);
        ExpectSameRowsOrNamedError(read(directory.Path() / "DAMAGE.DB"), full, "DAMAGE.MB", true);
        if (HasFailure()) return;
      }
    }
  }
}

void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::size_t Block(std::size_t number) { return kHeaderSize + (number - 1) * kBlockSize; }
std::size_t Reference(std::size_t record) {  // records 1-2 in block 1, 3-4 in block 2 ...
  return Block((record + 1) / 2) + 6 + ((record - 1) % 2) * kRecordSize + kMemoReference;
}

struct DamageCase {
  const char* name;
  std::function<void(ParadoxImages&)> damage;
  engine::DBIResult code;
  std::string file;    // the file the error names
  std::string detail;  // part of the error's detail
};

TEST(ParadoxRecordsDamage, DamagedCountsAndLinksAreNamedErrors) {
  const DamageCase cases[] = {
      {"chain_loops_to_itself", [](ParadoxImages& f) { Put16(f["DAMAGE.DB"], Block(1), 1); }, engine::DBIERR_FILECORRUPT,
       "DAMAGE.DB", "loops"},
      {"loop_with_the_block_count_at_its_maximum",
       [](ParadoxImages& f) {
         Put16(f["DAMAGE.DB"], 0x0C, 0xFFFF);
         Put16(f["DAMAGE.DB"], Block(2), 1);
       },
       engine::DBIERR_FILECORRUPT, "DAMAGE.DB", "loops"},
      {"next_block_past_the_blocks", [](ParadoxImages& f) { Put16(f["DAMAGE.DB"], Block(1), 99); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.DB", "block 99 is past the end"},
      {"next_block_past_the_file",
       [](ParadoxImages& f) {
         Put16(f["DAMAGE.DB"], 0x0C, 0xFFFF);
         Put16(f["DAMAGE.DB"], Block(1), 0xFFFF);
       },
       engine::DBIERR_FILECORRUPT, "DAMAGE.DB", "block 65535 is past the end"},
      {"first_block_past_the_file", [](ParadoxImages& f) { Put16(f["DAMAGE.DB"], 0x0E, 500); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.DB", "block 500 is past the end"},
      {"last_record_past_the_block", [](ParadoxImages& f) { Put16(f["DAMAGE.DB"], Block(1) + 4, 0x7FFF); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.DB", "no record boundary"},
      {"last_record_between_records",
       [](ParadoxImages& f) { Put16(f["DAMAGE.DB"], Block(2) + 4, static_cast<std::uint16_t>(kRecordSize + 1)); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.DB", "no record boundary"},
      {"block_size_unknown", [](ParadoxImages& f) { f["DAMAGE.DB"][0x05] = 5; }, engine::DBIERR_HEADERCORRUPT,
       "DAMAGE.DB", "block size 5 KiB"},
      {"block_size_zero", [](ParadoxImages& f) { f["DAMAGE.DB"][0x05] = 0; }, engine::DBIERR_HEADERCORRUPT,
       "DAMAGE.DB", "block size 0 KiB"},
      {"blob_length_near_4_GiB", [](ParadoxImages& f) { Put32(f["DAMAGE.DB"], Reference(2) + 4, 0xFFFFFF00); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "4294967040"},
      {"blob_offset_past_the_file", [](ParadoxImages& f) { Put32(f["DAMAGE.DB"], Reference(2), 0xFFFF00FF); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "past the end of the file"},
      {"blob_in_the_header_block", [](ParadoxImages& f) { Put32(f["DAMAGE.DB"], Reference(2), 0x000000FF); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "header block"},
      {"sub_allocated_index_past_64", [](ParadoxImages& f) { Put32(f["DAMAGE.DB"], Reference(1), 0x1000 | 70); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "past the block's 64 entries"},
      {"sub_allocated_entry_unused", [](ParadoxImages& f) { f["DAMAGE.MB"][0x1000 + 0x0C] = 0; },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "is unused"},
      {"sub_allocated_entry_past_its_block", [](ParadoxImages& f) { f["DAMAGE.MB"][0x1000 + 0x0C] = 0xFF; },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "runs past its 4096-byte block"},
      {"sub_allocated_length_differs", [](ParadoxImages& f) { f["DAMAGE.MB"][0x1000 + 0x0C + 1] = 3; },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "holds 44 bytes, its record says 300"},
      {"single_blob_length_differs", [](ParadoxImages& f) { Put32(f["DAMAGE.MB"], 0x2000 + 3, 4999); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "holds 4999 bytes, its record says 5000"},
      {"single_blob_block_count_too_small", [](ParadoxImages& f) { Put16(f["DAMAGE.MB"], 0x2000 + 1, 1); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "does not fit in the 1 blocks"},
      {"blob_in_a_free_block", [](ParadoxImages& f) { f["DAMAGE.MB"][0x2000] = 4; }, engine::DBIERR_FILECORRUPT,
       "DAMAGE.MB", "block of type 4"},
      {"single_blob_referenced_as_sub_allocated", [](ParadoxImages& f) { Put32(f["DAMAGE.DB"], Reference(2), 0x2000 | 3); },
       engine::DBIERR_FILECORRUPT, "DAMAGE.MB", "referenced as sub-allocated entry 3"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxImages images = BuildParadoxTable(Table(false));
    c.damage(images);
    WriteImages(directory.Path(), images);
    const Outcome outcome = ReadAll(directory.Path() / "DAMAGE.DB");
    ASSERT_TRUE(outcome.error.has_value()) << "read without complaint";
    const EDBEngineError& error = *outcome.error;
    EXPECT_EQ(error.ErrorCode(), c.code) << error.what();
    EXPECT_NE(error.Context("File").find(c.file), std::string::npos) << error.what();
    EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    if (c.code == engine::DBIERR_FILECORRUPT) {
      EXPECT_NE(error.Context("Table").find("DAMAGE.DB"), std::string::npos) << error.what();
      EXPECT_FALSE(error.Context("Record").empty()) << error.what();
    }
  }
}

TEST(ParadoxRecordsDamage, ARecordCountLargerThanTheFileDoesNotChangeTheRows) {
  TempDirectory directory;
  ParadoxImages images = BuildParadoxTable(Table(false));
  WriteImages(directory.Path(), images);
  const std::string full = ReadAll(directory.Path() / "DAMAGE.DB").dump.value().text;
  Put32(images["DAMAGE.DB"], 0x06, 0xFFFFFFFF);
  WriteImages(directory.Path(), images);
  auto reader = engine::OpenParadoxRecords(directory.Path() / "DAMAGE.DB", {});
  EXPECT_EQ(reader->RecordCount(), 0xFFFFFFFFu);  // the caller compares it with the rows it got
  EXPECT_EQ(test::DumpRows(*reader).text, full);
}

// Values that cannot be decoded are kept, marked and hex-encoded, not dropped or guessed at.
TEST(ParadoxRecordsDamage, UndecodableValuesAreMarkedWithTheirBytes) {
  struct Case {
    const char* name;
    ParadoxFieldFixture field;
    std::vector<std::uint8_t> stored;
    std::string canonical;
  };
  const Case cases[] = {
      {"bcd_nibble_that_is_no_digit", {"Exact", '#', 2},
       {0xC2, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xA5},
       "!bcd:c2000000000000000000000000000001a5"},
      {"bcd_more_than_32_decimals", {"Exact", '#', 2},
       {0xE1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
       "!bcd:e100000000000000000000000000000001"},
      {"text_byte_without_character", {"Name", 'A', 4}, {'a', 0x81, 'b', 0}, "!text:cp1252:6181" "62"},
      {"logical_neither_true_nor_false", {"Done", 'L'}, {0x42}, "!logical:42"},
      {"time_past_midnight", {"At", 'T'}, {0x85, 0x26, 0x5C, 0x00}, "!time:85265c00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    ParadoxTableFixture table;
    table.file_name = "ODD.DB";
    table.fields = {c.field};
    table.rows = {{""}};
    ParadoxImages images = BuildParadoxTable(table);
    std::copy(c.stored.begin(), c.stored.end(), images["ODD.DB"].begin() + kHeaderSize + 6);
    WriteImages(directory.Path(), images);
    auto reader = engine::OpenParadoxRecords(directory.Path() / "ODD.DB", {});
    EXPECT_EQ(test::DumpRows(*reader).text, c.canonical + "\n");
  }
}

}  // namespace
}  // namespace orvinel::testing
