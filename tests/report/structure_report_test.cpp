#include "report/structure_report.h"

#include <gtest/gtest.h>

#include "engine/dbi_errors.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::report {
namespace {

using testing::ParadoxTableFixture;
using testing::TempDirectory;

class StructureReportTest : public ::testing::Test {
 protected:
  engine::TTable& TableNamed(const std::string& name) {
    m_table.DatabaseName = m_directory.Path().string();
    m_table.TableName = name;
    return m_table;
  }

  TempDirectory m_directory;
  engine::Session m_session{m_directory.Path() / "no-aliases.conf"};
  engine::TTable m_table{m_session};
};

TEST_F(StructureReportTest, ListsFieldsAndIndexesInFixedColumns) {
  ParadoxTableFixture customer;
  customer.file_name = "CUSTOMER.DB";
  customer.fields = {{"CustNo", 'N'}, {"Company", 'A', 30}, {"Notes", 'M', 10}};
  customer.key_fields = 1;
  customer.indexes = {{"ByCompany", {"Company"}, /*case_insensitive=*/true}};
  customer.checks = {{"CustNo", /*required=*/true}};
  testing::WriteParadoxTable(m_directory.Path(), customer);

  LineList lines;
  ListTableStructure(TableNamed("CUSTOMER.DB"), lines);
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

TEST_F(StructureReportTest, LongAndAccentedNamesKeepTheirOwnWidth) {
  ParadoxTableFixture people;
  people.file_name = "people.db";
  people.code_page = 1252;
  people.fields = {{"Straße", 'A', 40},
                   {"A_field_name_longer_than25", 'I'},
                   {"LastName", 'A', 20},
                   {"FirstName", 'A', 20}};
  people.indexes = {{"", {"LastName"}}, {"FullName", {"LastName", "FirstName"}}};
  testing::WriteParadoxTable(m_directory.Path(), people);

  LineList lines;
  ListTableStructure(TableNamed("people.db"), lines);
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

TEST_F(StructureReportTest, DocumentationStacksReportsAndKeepsLinesBeforeAFailure) {
  ParadoxTableFixture plain;
  plain.file_name = "PLAIN.DB";
  plain.fields = {{"Id", 'S'}};
  testing::WriteParadoxTable(m_directory.Path(), plain);

  TablesList tables{{"MISSING.DB", "PLAIN.DB"}, {false, true}};
  LineList documentation;
  engine::TTable& table = TableNamed("");
  GenerateDocumentation("/src", "/src/", tables, table, documentation, "03/07/2024 14:05");
  GenerateDocumentation("/src", "/src/", tables, table, documentation, "03/07/2024 14:06");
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

  // With nothing selected every table is listed; the missing one stops the report after its empty line.
  tables.selected.clear();
  LineList failed;
  EXPECT_THROW(GenerateDocumentation("/src", "/src/", tables, table, failed, "stamp"), engine::EDBEngineError);
  EXPECT_EQ(failed, (LineList{"DATABASE STRUCTURE -- /src (/src/) stamp", ""}));
}

}  // namespace
}  // namespace orvinel::report
