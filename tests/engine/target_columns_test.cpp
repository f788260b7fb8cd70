#include "engine/database_snapshot.h"

#include <gtest/gtest.h>

#include "tests/support/snapshot_values.h"

namespace orvinel::engine {
namespace {

TEST(TargetColumnNames, FieldsSharingANameGetTheFirstFreeNumber) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> columns;
  };
  const Case cases[] = {
      {"distinct names stay", {"Id", "Name"}, {"Id", "Name"}},
      {"the same name", {"Point_ID", "Point_ID", "Point_ID"}, {"Point_ID", "Point_ID_2", "Point_ID_3"}},
      {"names that differ in case only", {"A", "a"}, {"A", "a_2"}},
      // The made name must not take a later field's own name.
      {"a made name that a field has", {"A", "a", "A_2"}, {"A", "a_3", "A_2"}},
      {"a field named like a made name first", {"B_2", "B", "b"}, {"B_2", "B", "b_3"}},
      {"letters outside ASCII keep their case", {"Ä", "ä"}, {"Ä", "ä"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TargetColumnNames(c.fields), c.columns);
  }
}

TEST(TargetColumnNames, IndexesFollowTheFieldTheyNameAndRenamedFieldsAreNoted) {
  const TableSnapshot table = testing::Table(
      "points.dbf", {testing::Field("ID", ftInteger), testing::Field("id", ftInteger), testing::Field("X", ftInteger)},
      {testing::Index("BYID", {"id", "X"}), testing::Index("BYFIRST", {"ID"})});
  const TableSnapshot target = WithTargetColumnNames(table);
  EXPECT_EQ(target.fields[1].Name, "id_2");
  EXPECT_EQ(target.indexes[0].Fields, "id_2;X");
  EXPECT_EQ(target.indexes[0].FieldNames, (std::vector<std::string>{"id_2", "X"}));
  EXPECT_EQ(target.indexes[1].Fields, "ID");
  EXPECT_EQ(
      RenamedColumnNotes(table.fields),
      std::vector<std::string>{"Field 2 id is column id_2: an earlier field has the same name (letter case aside)."});
}

}  // namespace
}  // namespace orvinel::engine
