#include <gtest/gtest.h>

#include "engine/ascii/ascii_table.h"
#include "engine/ascii/sch_schema.h"
#include "engine/dbi_errors.h"
#include "tests/support/ascii_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using namespace engine::ascii;

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(AsciiTable, FieldsFromTheSchemaBesideIt) {
  TempDirectory directory;
  WriteAsciiTable(directory.Path(), "CUSTOMER",
                  {{"Name", "CHAR", 20},
                   {"Salary", "FLOAT", 8, 2},
                   {"Age", "NUMBER", 3},
                   {"Member", "BOOL", 1},
                   {"Visits", "LONGINT", 9},
                   {"Joined", "DATE", 10},
                   {"Opens", "TIME", 8},
                   {"Seen", "TIMESTAMP", 19}},
                  {"Smith               1234.50 42T       12"});
  const TableStructure structure = ReadAsciiTable(directory.Path() / "CUSTOMER.TXT", {});
  EXPECT_EQ(structure.table_type, "ASCIIDRV");
  const std::vector<std::pair<TFieldType, int>> expected = {{ftString, 20}, {ftFloat, 0},   {ftSmallint, 0},
                                                            {ftBoolean, 0}, {ftInteger, 0}, {ftDate, 0},
                                                            {ftTime, 0},    {ftDateTime, 0}};
  ASSERT_EQ(structure.fields.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(structure.fields[i].Name);
    EXPECT_EQ(structure.fields[i].DataType, expected[i].first);
    EXPECT_EQ(structure.fields[i].Size, expected[i].second);
    EXPECT_EQ(structure.fields[i].FieldNo, static_cast<int>(i + 1));
  }
  EXPECT_EQ(structure.fields[0].Name, "Name");
  EXPECT_TRUE(structure.indexes.empty());
  EXPECT_TRUE(structure.validity_checks.empty());
  EXPECT_TRUE(structure.constraints.empty());
}

TEST(AsciiTable, SchemaIsReadAsTheDriverWritesAndUsersEditIt) {
  // Letter case ignored, blanks around values, comments, the VARYING layout, fields out of order,
  // and the section of this table chosen among others.
  const std::string text =
      "; exported 2024\r\n"
      "[other]\r\nField1 = X,CHAR,1,0,0\r\n"
      "[Orders]\r\n"
      "filetype = varying\r\n"
      "delimiter = \"\r\n"
      "separator = ,\r\n"
      "field2=Total , float , 10 , 2 , 8\r\n"
      "FIELD1=OrderNo,longint,8,0,0\r\n";
  const Schema schema = ParseSchema(text, "ORDERS", "ORDERS.SCH");
  EXPECT_EQ(schema.file_type, "VARYING");
  ASSERT_EQ(schema.fields.size(), 2u);
  EXPECT_EQ(schema.fields[0].name, "OrderNo");
  EXPECT_EQ(schema.fields[0].type, "LONGINT");
  EXPECT_EQ(schema.fields[1].name, "Total");
  EXPECT_EQ(schema.fields[1].type, "FLOAT");
  EXPECT_EQ(schema.fields[1].width, 10);
  EXPECT_EQ(schema.fields[1].decimals, 2);
}

TEST(AsciiTable, BadSchemasAreEngineErrors) {
  struct Case {
    const char* name;
    std::string text;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"no section", "FILETYPE=FIXED\n", "line 1: \"FILETYPE=FIXED\" is neither a section nor a key = value line"},
      {"empty file", "", "the schema has no section"},
      {"no fields", "[T]\nFILETYPE=FIXED\n", "the schema names no field"},
      {"stray line", "[T]\nField1=A,CHAR,5,0,0\nhello\n", "line 3: \"hello\""},
      {"unknown type", "[T]\nField1=A,MONEY,5,0,0\n", "line 2: field type \"MONEY\" of FIELD1"},
      {"width not a number", "[T]\nField1=A,CHAR,five,0,0\n", "the width \"five\" of FIELD1"},
      {"character field too wide", "[T]\nField1=A,CHAR,300,0,0\n", "from 1 to 255"},
      {"decimals beyond the width", "[T]\nField1=A,FLOAT,4,6,0\n", "the decimals \"6\""},
      {"too few parts", "[T]\nField1=A,CHAR\n", "FIELD1 has 2 parts"},
      {"no name", "[T]\nField1= ,CHAR,5,0,0\n", "FIELD1 has no field name"},
      {"gap in the numbers", "[T]\nField1=A,CHAR,5,0,0\nField3=B,CHAR,5,0,5\n", "Field2 is missing"},
      {"field given twice", "[T]\nField1=A,CHAR,5,0,0\nfield1=B,CHAR,5,0,5\n", "line 3: FIELD1 is given twice"},
      {"unknown file type", "[T]\nFILETYPE=CSV\nField1=A,CHAR,5,0,0\n", "FILETYPE \"CSV\""},
      {"unclosed section", "[T\nField1=A,CHAR,5,0,0\n", "line 1: section line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    WriteText(directory.Path() / "T.TXT", "");
    WriteText(directory.Path() / "T.SCH", c.text);
    try {
      ReadAsciiTable(directory.Path() / "T.TXT", {});
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_EQ(error.Context("File"), (directory.Path() / "T.SCH").string());
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
  }
}

TEST(AsciiTable, TextFileWithoutSchemaIsAnErrorNamingTheSchema) {
  TempDirectory directory;
  WriteText(directory.Path() / "notes.txt", "hello\r\n");
  try {
    ReadAsciiTable(directory.Path() / "notes.txt", {});
    ADD_FAILURE() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), DBIERR_NOSUCHFILE);
    EXPECT_EQ(error.Context("File"), (directory.Path() / "notes.SCH").string());
  }
}

TEST(AsciiTable, SchemaFoundWhateverItsLetterCase) {
  TempDirectory directory;
  WriteText(directory.Path() / "parts.txt", "");
  WriteText(directory.Path() / "Parts.sch", SchemaText("parts", {{"PartNo", "LONGINT", 8}}));
  EXPECT_EQ(ReadAsciiTable(directory.Path() / "parts.txt", {}).fields.size(), 1u);
}

}  // namespace
}  // namespace orvinel::testing
