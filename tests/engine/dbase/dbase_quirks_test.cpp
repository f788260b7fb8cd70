// Tables as exporting programs leave them: quirks whose meaning is plain are read, not refused.
#include <gtest/gtest.h>

#include "engine/dbase/dbase_records.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

struct Case {
  std::string name;
  DbfTable table;
  std::vector<TFieldType> types;  // as the structure reports them
  std::string dump;               // the records, canonical form
  std::string warning = {};       // a part of the one warning, when the quirk gets one
};

// Leaves the other members of DbfTable at their defaults. A case that needs a quirk in the layout
// sets it on the result.
DbfTable Table(std::vector<DbfField> fields, std::vector<DbfRecord> records) {
  DbfTable table;
  table.fields = std::move(fields);
  table.records = std::move(records);
  return table;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  DbfTable filler = Table({{"NAME", 'C', 6}, {"QTY", 'N', 4}}, {{{"Ann", RightAligned("12", 4)}}, {{"Bob", "   7"}}});
  // The fields take 1 + 6 + 4 = 11 bytes with the deletion flag, so records lie 16 bytes apart.
  // Stepping by 11 would lose Bob's row.
  filler.record_filler = 5;
  cases.push_back({"filler after the fields, counted by the record length", filler, {ftString, ftBCD},
                   "Ann\t12\nBob\t7\n"});

  DbfTable no_end = Table({{"NAME", 'C', 6}, {"QTY", 'N', 4}}, {{{"Ann", RightAligned("12", 4)}}});
  no_end.descriptor_end = false;
  cases.push_back({"descriptors without their 0x0D end", no_end, {ftString, ftBCD}, "Ann\t12\n"});

  // The unknown type keeps its raw bytes, which the dump shows as a hash followed by the length,
  // 3.
  cases.push_back({"a type letter no reader knows", Table({{"NAME", 'C', 6}, {"CODE", 'Z', 3}}, {{{"Ann", "a\x01z"}}}),
                   {ftString, ftBytes}, "Ann\tsha256:" + test::Sha256Hex("a\x01z") + ":3\n",
                   "Field CODE of table "});

  // A blank logical is null, shown as \N, and not false.
  cases.push_back({"logicals written as 1 and 0", Table({{"OK", 'L', 1}}, {{{"1"}}, {{"0"}}, {{"T"}}, {{" "}}}),
                   {ftBoolean}, "t\nf\nt\n\\N\n"});

  // Eight digits count whether blanks or NULs follow them. The explicit length 10 keeps the two
  // NULs, at which a plain literal would end. Ten digits are no date, but only that value is
  // marked and the other rows still read.
  cases.push_back({"dates wider than eight bytes",
                   Table({{"BORN", 'D', 10}}, {{{"20240115"}}, {{std::string("19991231\0\0", 10)}}, {{""}},
                                               {{"2024011500"}}}),
                   {ftDate}, "2024-01-15\n1999-12-31\n\\N\n!not a date: 2024011500\n"});
  return cases;
}

// Reads the same file twice, once for the structure and once for the records, so a quirk has to be
// handled on both paths.
TEST(DbaseQuirks, ExportersTablesReadAsTheirWritersMeant) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    const auto file = directory.Path() / "T.DBF";
    WriteFileBytes(file, DbfImage(c.table));

    const TableStructure structure = ReadDbaseTable(file, {});
    ASSERT_EQ(structure.fields.size(), c.types.size());
    for (std::size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(structure.fields[i].DataType, c.types[i]) << i;
    if (c.warning.empty()) {
      EXPECT_TRUE(structure.warnings.empty());
    } else {
      ASSERT_EQ(structure.warnings.size(), 1u);
      EXPECT_NE(structure.warnings[0].find(c.warning), std::string::npos) << structure.warnings[0];
      // This text names type Z, so a new case that warns about something else needs its own
      // expectation here.
      EXPECT_NE(structure.warnings[0].find("has the unknown type Z: its values are kept as bytes."),
                std::string::npos)
          << structure.warnings[0];
    }
    const auto records = OpenDbaseRecords(file, {});
    EXPECT_EQ(test::DumpRows(*records).text, c.dump);
  }
}

TEST(DbaseQuirks, ARecordShorterThanItsFieldsStaysDamage) {
  TempDirectory directory;
  const auto file = directory.Path() / "T.DBF";
  auto image = DbfImage(Table({{"NAME", 'C', 6}, {"QTY", 'N', 4}}, {}));
  // Bytes 10 and 11 of the header hold the record length, low byte first. DbfImage wrote a
  // consistent table, and only this number is changed.
  image[10] = 8;  // record length 8 < 1 + 6 + 4
  image[11] = 0;
  WriteFileBytes(file, image);
  try {
    ReadDbaseTable(file, {});
    FAIL() << "read without error";
  } catch (const EDBEngineError& error) {
    // The message must give both numbers, the stored 8 and the computed 11.
    EXPECT_NE(error.Detail().find("record length 8 is shorter than the fields' widths plus the deletion flag (11)"),
              std::string::npos)
        << error.Detail();
  }
}

}  // namespace
}  // namespace orvinel::testing
