// Keys of a written database as the driver reports them: the index definitions of the table
// definition, relationships naming columns in another letter case, and Large Number values.
#include <gtest/gtest.h>

#include <limits>

#include "engine/access/access_table.h"
#include "tests/support/access_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using test::AccessIndexKind;
using test::AccessType;

std::filesystem::path WriteKeysDatabase(const std::filesystem::path& folder) {
  test::AccessTableFixture masters;
  masters.name = "Masters";
  masters.columns = {{"Code", AccessType::text, 20}, {"Name", AccessType::text, 40}, {"Kind", AccessType::text, 10}};
  // PrimaryKey is stored second here, though the driver is expected to report it first, with the
  // others following in their stored order.
  masters.indexes = {{"ByKind", {"Kind", "Name"}},
                     {"PrimaryKey", {"Code"}, AccessIndexKind::primary},
                     {"Name", {"Name"}, AccessIndexKind::plain, true}};
  test::AccessTableFixture details;
  details.name = "Details";
  details.columns = {{"Id", AccessType::long_integer}, {"MasterCode", AccessType::text, 20},
                     {"Count", AccessType::large_number}};
  // The cast to unsigned keeps the bits, so the smallest value is stored as 0x8000000000000000.
  // The second row has no MasterCode, so a null comes before its largest value.
  details.rows = {{test::AccessLittleEndian(1, 4), test::AccessText("A"),
                   test::AccessLittleEndian(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::min()), 8)},
                  {test::AccessLittleEndian(2, 4), std::nullopt,
                   test::AccessLittleEndian(std::numeric_limits<std::int64_t>::max(), 8)}};
  // The relationship indexes are stored without columns. They share their names with the
  // relationships passed below, which is where the reader finds their fields.
  details.indexes = {{"PrimaryKey", {"Id"}, AccessIndexKind::primary},
                     {"MastersDetails", {}, AccessIndexKind::relationship},
                     {"Strays", {}, AccessIndexKind::relationship}};
  const auto file = folder / "keys.accdb";
  // "mastercode" and "CODE" differ in case from the real columns MasterCode and Code, while
  // NoSuchColumn matches nothing in Details.
  WriteFileBytes(file, test::AccessDatabase(2, {masters, details},
                                            {{"MastersDetails", "Details", {"mastercode"}, "Masters", {"CODE"}},
                                             {"Strays", "Details", {"NoSuchColumn"}, "Masters", {"Code"}}}));
  return file;
}

// Holds just what these tests compare of an index. The flags default to false, so a plain index is
// written as a name and its fields.
struct IndexFacts {
  std::string name;
  std::vector<std::string> fields;
  bool primary = false;
  bool unique = false;
  bool operator==(const IndexFacts&) const = default;
};

// Keeps the order of the structure, so comparing two lists checks the order of the indexes too.
std::vector<IndexFacts> IndexesOf(const TableStructure& structure) {
  std::vector<IndexFacts> facts;
  for (const auto& index : structure.indexes) {
    facts.push_back({index.Name, index.FieldNames, index.Options.Contains(ixPrimary), index.Options.Contains(ixUnique)});
  }
  return facts;
}

TEST(AccessKeys, IndexesAndRelationshipsNameTheColumnsAsTheyAreSpelled) {
  TempDirectory folder;
  const auto file = WriteKeysDatabase(folder.Path());
  // The primary key is expected to be unique as well, although the fixture marks it as primary
  // only.
  const std::vector<IndexFacts> master_indexes = {
      {"PrimaryKey", {"Code"}, true, true}, {"ByKind", {"Kind", "Name"}}, {"Name", {"Name"}, false, true}};
  EXPECT_EQ(IndexesOf(ReadAccessTable(file, "Masters")), master_indexes);

  const TableStructure details = ReadAccessTable(file, "Details");
  // A relationship's index takes the relationship's fields: in the column's spelling where the
  // table has that column, as named where it has none.
  const std::vector<IndexFacts> detail_indexes = {
      {"PrimaryKey", {"Id"}, true, true}, {"MastersDetails", {"MasterCode"}}, {"Strays", {"NoSuchColumn"}}};
  EXPECT_EQ(IndexesOf(details), detail_indexes);
  ASSERT_EQ(details.constraints.size(), 1u) << "the relationship naming no column of the table is left out";
  const RINTDesc& constraint = details.constraints[0];
  EXPECT_EQ(std::string(constraint.szRintName), "MastersDetails");
  EXPECT_EQ(constraint.eType, rintDEPENDENT);
  EXPECT_EQ(constraint.iFldCount, 1);
  // Field numbers count from 1: MasterCode is the second column of Details and Code the first of
  // Masters. A number counted from 0 would point at the wrong column.
  EXPECT_EQ(constraint.aiThisTabFld[0], 2);
  EXPECT_EQ(constraint.aiOthTabFld[0], 1);
}

TEST(AccessKeys, LargeNumberIsASignedEightByteInteger) {
  TempDirectory folder;
  const auto file = WriteKeysDatabase(folder.Path());
  const TableStructure details = ReadAccessTable(file, "Details");
  ASSERT_EQ(details.fields.size(), 3u);
  EXPECT_EQ(details.fields[2].DataType, ftLargeint);
  const auto reader = OpenAccessRecords(file, "Details");
  std::vector<FieldValue> values;
  // The expected values follow the order of the stored rows. The two ends of the range expose a
  // wrong conversion: read as unsigned, the smallest would turn positive, and passed through a
  // double, the largest would be rounded up to 2^63.
  for (const std::int64_t expected : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    ASSERT_TRUE(reader->Next());
    reader->ReadValues(values);
    EXPECT_EQ(values[2].kind, FieldValue::Kind::integer);
    EXPECT_EQ(values[2].integer, expected);
  }
}

}  // namespace
}  // namespace orvinel::testing
