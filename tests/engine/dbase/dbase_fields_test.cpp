#include <gtest/gtest.h>

#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

TableStructure ReadImage(const DbfTable& table, const DriverOptions& options = {}) {
  TempDirectory directory;
  WriteFileBytes(directory.Path() / "T.DBF", DbfImage(table));
  return ReadDbaseTable(directory.Path() / "T.DBF", options);
}

TEST(DbaseFields, EachTypeAsTheDatasetLayerReportsIt) {
  struct Case {
    const char* name;
    std::uint8_t version;
    DbfField field;
    TFieldType type;
    std::uint16_t size;
    int precision;
  };
  const std::vector<Case> cases = {
      {"character", 0x03, {"NAME", 'C', 30}, ftString, 30, 0},
      {"numeric as BCD: size is the decimals", 0x03, {"PRICE", 'N', 12, 2}, ftBCD, 2, 12},
      {"float as BCD", 0x8B, {"RATE", 'F', 20, 18}, ftBCD, 18, 20},
      {"date", 0x03, {"BORN", 'D', 8}, ftDate, 0, 0},
      {"logical", 0x03, {"OK", 'L', 1}, ftBoolean, 0, 0},
      {"memo keeps no text in the record", 0x83, {"NOTES", 'M', 10}, ftMemo, 0, 0},
      {"level-5 binary", 0x8B, {"PIC", 'B', 10}, ftBlob, 0, 0},
      {"level-5 OLE", 0x8B, {"DOC", 'G', 10}, ftDBaseOle, 0, 0},
      {"level-7 long", 0x04, {"Count", 'I', 4}, ftInteger, 0, 0},
      {"level-7 autoincrement", 0x04, {"Id", '+', 4}, ftAutoInc, 0, 0},
      {"level-7 timestamp", 0x04, {"Stamp", '@', 8}, ftDateTime, 0, 0},
      {"level-7 double", 0x04, {"Ratio", 'O', 8}, ftFloat, 0, 0},
      {"level-7 numeric", 0x8C, {"Length CM", 'N', 20, 4}, ftBCD, 4, 20},
      {"FoxPro character wider than 255", 0xF5, {"NOTE", 'C', 300}, ftString, 300, 0},
      {"FoxPro general", 0xF5, {"PHOTO", 'G', 10}, ftBlob, 0, 0},
      {"Visual FoxPro integer", 0x30, {"QTY", 'I', 4}, ftInteger, 0, 0},
      {"Visual FoxPro double", 0x30, {"WEIGHT", 'B', 8, 2}, ftFloat, 0, 0},
      {"Visual FoxPro currency", 0x30, {"COST", 'Y', 8, 4}, ftCurrency, 0, 0},
      {"Visual FoxPro datetime", 0x30, {"SEEN", 'T', 8}, ftDateTime, 0, 0},
      {"Visual FoxPro memo", 0x30, {"TEXT", 'M', 4}, ftMemo, 0, 0},
      {"Visual FoxPro varchar", 0x32, {"CODE", 'V', 20}, ftString, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DbfTable table;
    table.version = c.version;
    table.fields = {{"FIRST", 'C', 5}, c.field};
    const TableStructure structure = ReadImage(table);
    ASSERT_EQ(structure.fields.size(), 2u);
    const TFieldDef& field = structure.fields[1];
    EXPECT_EQ(field.Name, c.field.name);
    EXPECT_EQ(field.DataType, c.type);
    EXPECT_EQ(field.Size, c.size);
    EXPECT_EQ(field.Precision, c.precision);
    EXPECT_EQ(field.FieldNo, 2);
    EXPECT_FALSE(field.Required);
  }
}

TEST(DbaseFields, EnableBcdFalseGivesFloatWithoutSize) {
  DbfTable table;
  table.fields = {{"PRICE", 'N', 12, 2}, {"RATE", 'F', 10, 4}};
  for (const auto& field : ReadImage(table, {.enable_bcd = false}).fields) {
    EXPECT_EQ(field.DataType, ftFloat);
    EXPECT_EQ(field.Size, 0);
    EXPECT_EQ(field.Precision, 0);
  }
}

TEST(DbaseFields, TableTypeFollowsTheVersionByte) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x03, "DBASE"}, {0x83, "DBASE"}, {0x8B, "DBASE"}, {0x04, "DBASE"}, {0x8C, "DBASE"},
      {0xF5, "FOXPRO"}, {0xFB, "FOXPRO"}, {0x30, "FOXPRO"}, {0x31, "FOXPRO"}, {0x32, "FOXPRO"}};
  for (const auto& [version, type] : cases) {
    SCOPED_TRACE(version);
    DbfTable table;
    table.version = version;
    table.fields = {{"NAME", 'C', 5}};
    EXPECT_EQ(ReadImage(table).table_type, type);
  }
}

TEST(DbaseFields, NamesDecodedFromTheTablesCodePage) {
  const std::string cyrillic_1251 = "\xC8\xCC\xDF";  // ИМЯ in Windows-1251
  const std::string cyrillic_866 = "\x88\x8C\x9F";   // ИМЯ in code page 866
  {
    DbfTable table;
    table.language_driver = 0xC9;
    table.fields = {{cyrillic_1251, 'C', 5}};
    EXPECT_EQ(ReadImage(table).fields[0].Name, "ИМЯ");
  }
  {
    DbfTable table;
    table.version = 0x04;
    table.language_name = "DB866RU0";
    table.fields = {{cyrillic_866, 'C', 5}};
    EXPECT_EQ(ReadImage(table).fields[0].Name, "ИМЯ");
  }
  {
    // No mark: code page 437, as the table's values are read.
    DbfTable table;
    table.fields = {{"GR\x99SSE", 'C', 5}};
    EXPECT_EQ(ReadImage(table).fields[0].Name, "GRÖSSE");
  }
}

TEST(DbaseFields, CpgFileBesideTheTableWins) {
  struct Case {
    const char* cpg_name;
    std::string cpg_text;
    std::string stored_name;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"roads.cpg", "ANSI 1251\r\n", "\xC8\xCC\xDF", "ИМЯ"},
      {"roads.cpg", "1251", "\xC8\xCC\xDF", "ИМЯ"},
      {"ROADS.CPG", "CP1251", "\xC8\xCC\xDF", "ИМЯ"},
      {"roads.cpg", "UTF-8", "\xC3\x84RA", "ÄRA"},  // as a GIS tool writes it
      {"roads.cpg", "ISO-8859-5", "\xB8\xBC\xCF", "ИМЯ"},
      {"roads.cpg", "nonsense", "GR\xD6SSE", "GRÖSSE"},  // names nothing: the header's mark decides
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cpg_text);
    TempDirectory directory;
    DbfTable table;
    table.language_driver = 0x03;  // Windows-1252
    table.fields = {{c.stored_name, 'C', 5}};
    WriteFileBytes(directory.Path() / "roads.dbf", DbfImage(table));
    WriteFileBytes(directory.Path() / c.cpg_name, std::vector<std::uint8_t>(c.cpg_text.begin(), c.cpg_text.end()));
    EXPECT_EQ(ReadDbaseTable(directory.Path() / "roads.dbf", {}).fields[0].Name, c.expected);
  }
}

TEST(DbaseFields, VisualFoxProSystemColumnIsHidden) {
  DbfTable table;
  table.version = 0x30;
  table.fields = {{"NAME", 'C', 10}, {"_NullFlags", '0', 1}};
  auto image = DbfImage(table);
  image[32 + 32 + 18] = 0x05;  // field flags of the second descriptor: system, binary
  TempDirectory directory;
  WriteFileBytes(directory.Path() / "T.DBF", image);
  const auto fields = ReadDbaseTable(directory.Path() / "T.DBF", {}).fields;
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].Name, "NAME");
}

TEST(DbaseFields, MemoFilesAreNotNeeded) {
  DbfTable table;
  table.version = 0x83;
  table.fields = {{"NOTES", 'M', 10}};
  EXPECT_EQ(ReadImage(table).fields.size(), 1u);  // no .DBT written
}

}  // namespace
}  // namespace orvinel::testing
