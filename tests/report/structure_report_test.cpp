#include "report/structure_report.h"

#include <gtest/gtest.h>

#include "tests/support/snapshot_values.h"

namespace orvinel::report {
namespace {

using testing::Field;
using testing::Index;
using testing::Table;

TEST(StructureReport, ListsFieldsAndIndexesInFixedColumns) {
  const engine::TableSnapshot customer =
      Table("CUSTOMER.DB",
            {Field("CustNo", engine::ftFloat, 0, true), Field("Company", engine::ftString, 30),
             Field("Notes", engine::ftMemo, 10)},
            {Index("", {"CustNo"}, {engine::ixPrimary, engine::ixUnique}),
             Index("ByCompany", {"Company"}, {engine::ixCaseInsensitive})});
  LineList lines;
  ListTableStructure(customer, lines);
  const LineList expected = {
      "Table: CUSTOMER.DB",
      "  Fields                    Type(Size)  Required",
      "    CustNo                    Float        Yes",
      "    Company                   A(30)        No ",
      "    Notes                     M(10)        No ",
      "  Indexes",
      "    (no name)   CustNo                    [Primary,Unique]",
      "    ByCompany:  Company                   [CaseInsens]",
  };
  EXPECT_EQ(lines, expected);
}

TEST(StructureReport, LongAndAccentedNamesKeepTheirOwnWidth) {
  const engine::TableSnapshot people =
      Table("people.db",
            {Field("Straße", engine::ftString, 40), Field("A_field_name_longer_than25", engine::ftInteger),
             Field("LastName", engine::ftString, 20), Field("FirstName", engine::ftString, 20)},
            {Index("LastName", {"LastName"}), Index("FullName", {"LastName", "FirstName"})});
  LineList lines;
  ListTableStructure(people, lines);
  const LineList expected = {
      "Table: people.db",
      "  Fields                    Type(Size)  Required",
      "    Straße                    A(40)        No ",
      "    A_field_name_longer_than25 Integer      No ",
      "    LastName                  A(20)        No ",
      "    FirstName                 A(20)        No ",
      "  Indexes",
      "    LastName:   LastName                  []",
      "    FullName:   LastName;FirstName        []",
  };
  EXPECT_EQ(lines, expected);
}

TEST(StructureReport, DocumentationStacksReportsAndNamesAnUnreadTableWithItsError) {
  engine::DatabaseSnapshot snapshot;
  snapshot.tables = {Table("PLAIN.DB", {Field("Id", engine::ftSmallint)})};
  LineList documentation;
  GenerateDocumentation("/src", "/src/", snapshot, documentation, "03/07/2024 14:05");
  GenerateDocumentation("/src", "/src/", snapshot, documentation, "03/07/2024 14:06");
  const LineList expected = {
      "DATABASE STRUCTURE -- /src (/src/) 03/07/2024 14:05",
      "",
      "Table: PLAIN.DB",
      "  Fields                    Type(Size)  Required",
      "    Id                        Short        No ",
      "  Indexes",
      "DATABASE STRUCTURE -- /src (/src/) 03/07/2024 14:06",
      "",
      "Table: PLAIN.DB",
      "  Fields                    Type(Size)  Required",
      "    Id                        Short        No ",
      "  Indexes",
  };
  EXPECT_EQ(documentation, expected);

  // A table that could not be read keeps its entry, with the engine's error on one line; the
  // tables after it are listed.
  engine::TableSnapshot missing;
  missing.name = "MISSING.DB";
  missing.error =
      std::make_exception_ptr(engine::EDBEngineError(engine::DBIERR_NOSUCHTABLE, {{"Table", "/src/MISSING.DB"}}));
  snapshot.tables.insert(snapshot.tables.begin(), missing);
  LineList listed;
  GenerateDocumentation("/src", "/src/", snapshot, listed, "stamp");
  EXPECT_EQ(listed, (LineList{"DATABASE STRUCTURE -- /src (/src/) stamp", "", "Table: MISSING.DB",
                              "  Left out: Table does not exist. Table: /src/MISSING.DB", "", "Table: PLAIN.DB",
                              "  Fields                    Type(Size)  Required",
                              "    Id                        Short        No ", "  Indexes"}));
}

TEST(StructureReport, LinkedTablesFollowTheHeaderAndNotesFollowTheIndexes) {
  engine::DatabaseSnapshot snapshot;
  snapshot.linked_tables = {"Remote: other.mdb"};
  snapshot.tables = {Table("Orders", {Field("Id", engine::ftInteger)})};
  snapshot.tables[0].notes = {"Validation rule of Id kept as text: >0"};
  LineList documentation;
  GenerateDocumentation("shop.mdb", "shop.mdb", snapshot, documentation, "stamp");
  const LineList expected = {
      "DATABASE STRUCTURE -- shop.mdb (shop.mdb) stamp",
      "",
      "Linked tables (not read; their data lives elsewhere):",
      "  Remote: other.mdb",
      "",
      "Table: Orders",
      "  Fields                    Type(Size)  Required",
      "    Id                        Integer      No ",
      "  Indexes",
      "  Notes",
      "    Validation rule of Id kept as text: >0",
  };
  EXPECT_EQ(documentation, expected);
}

}  // namespace
}  // namespace orvinel::report
