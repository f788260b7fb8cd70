#include <gtest/gtest.h>

#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

DbfTable Books(std::uint8_t version) {
  DbfTable table;
  table.version = version;
  table.production_index = true;
  table.fields = {{"ID", 'N', 8}, {"TITLE", 'C', 30}, {"AUTHOR", 'C', 20}, {"PRICE", 'N', 7, 2}};
  return table;
}

const std::vector<IndexTagFixture> kBookTags = {
    {"ID", "ID", true, false, true, false, 'N'},
    {"TITLE", "TITLE", true, true, false, false},
    {"BYAUTHOR", "UPPER(AUTHOR)+TITLE", false},
    {"NEWEST", "ID", true, false, true, true, 'N'},
    {"PRICE", "price", true, false, false, true, 'N'},
};

TEST(DbaseIndexes, ProductionMdxTagsInCreationOrder) {
  for (const bool long_entries : {false, true}) {
    SCOPED_TRACE(long_entries ? "43-byte tag entries" : "32-byte tag entries");
    TempDirectory directory;
    WriteFileBytes(directory.Path() / "BOOKS.DBF", DbfImage(Books(0x04)));
    WriteFileBytes(directory.Path() / "BOOKS.MDX", MdxImage("BOOKS", kBookTags, long_entries));
    const auto indexes = ReadDbaseTable(directory.Path() / "BOOKS.DBF", {}).indexes;
    ASSERT_EQ(indexes.size(), 5u);
    // Level 7 marks its primary tag distinct; the first such tag is the primary key.
    EXPECT_EQ(indexes[0].Name, "ID");
    EXPECT_EQ(indexes[0].Fields, "ID");
    EXPECT_EQ(indexes[0].Options, (TIndexOptions{ixPrimary, ixUnique}));
    EXPECT_EQ(indexes[1].Name, "TITLE");
    EXPECT_EQ(indexes[1].Options, (TIndexOptions{ixUnique}));
    // A UNIQUE tag lets duplicate keys into the table; DISTINCT refuses them.
    EXPECT_FALSE(indexes[1].RefusesDuplicates());
    EXPECT_TRUE(indexes[3].RefusesDuplicates());
    EXPECT_EQ(indexes[2].Name, "BYAUTHOR");
    EXPECT_EQ(indexes[2].Fields, "");
    EXPECT_EQ(indexes[2].Expression, "UPPER(AUTHOR)+TITLE");
    EXPECT_EQ(indexes[2].Options, (TIndexOptions{ixExpression}));
    EXPECT_EQ(indexes[3].Options, (TIndexOptions{ixUnique, ixDescending}));
    EXPECT_EQ(indexes[4].Fields, "PRICE");  // the field's name as stored
    EXPECT_EQ(indexes[4].Options, (TIndexOptions{ixDescending}));
  }
}

TEST(DbaseIndexes, BeforeLevel7NoTagIsPrimary) {
  TempDirectory directory;
  WriteFileBytes(directory.Path() / "books.dbf", DbfImage(Books(0x8B)));
  WriteFileBytes(directory.Path() / "books.mdx", MdxImage("books", kBookTags));
  const auto indexes = ReadDbaseTable(directory.Path() / "books.dbf", {}).indexes;
  ASSERT_EQ(indexes.size(), 5u);
  for (const auto& index : indexes) EXPECT_FALSE(index.Options.Contains(ixPrimary)) << index.Name;
}

TEST(DbaseIndexes, StructuralCdxTagsInNameOrder) {
  for (const std::uint8_t version : std::initializer_list<std::uint8_t>{0xF5, 0x30, 0x03}) {
    SCOPED_TRACE(version);
    TempDirectory directory;
    WriteFileBytes(directory.Path() / "BOOKS.DBF", DbfImage(Books(version)));
    WriteFileBytes(directory.Path() / "BOOKS.CDX", CdxImage(kBookTags));
    const TableStructure structure = ReadDbaseTable(directory.Path() / "BOOKS.DBF", {});
    // A plain table with a structural .CDX is a FoxPro table.
    EXPECT_EQ(structure.table_type, "FOXPRO");
    const auto& indexes = structure.indexes;
    ASSERT_EQ(indexes.size(), 5u);
    EXPECT_EQ(indexes[0].Name, "BYAUTHOR");
    EXPECT_EQ(indexes[0].Expression, "UPPER(AUTHOR)+TITLE");
    EXPECT_EQ(indexes[0].Options, (TIndexOptions{ixExpression}));
    EXPECT_EQ(indexes[1].Name, "ID");
    EXPECT_EQ(indexes[1].Fields, "ID");
    EXPECT_EQ(indexes[1].Options, TIndexOptions{});  // a compound index has no distinct flag
    EXPECT_EQ(indexes[2].Name, "NEWEST");
    EXPECT_EQ(indexes[2].Options, (TIndexOptions{ixDescending}));
    EXPECT_EQ(indexes[3].Name, "PRICE");
    EXPECT_EQ(indexes[3].Fields, "PRICE");
    EXPECT_EQ(indexes[4].Name, "TITLE");
    EXPECT_EQ(indexes[4].Options, (TIndexOptions{ixUnique}));
    EXPECT_FALSE(indexes[4].RefusesDuplicates()) << "a UNIQUE tag lets duplicate keys into the table";
  }
}

TEST(DbaseIndexes, ManyCdxTagsShareNamePrefixesAcrossLeaves) {
  std::vector<IndexTagFixture> tags;
  DbfTable table = Books(0xF5);
  for (int i = 0; i < 30; ++i) tags.push_back({"KEY_" + std::to_string(100 + i), "TITLE"});
  for (const std::size_t per_leaf : {std::size_t{0}, std::size_t{7}}) {
    SCOPED_TRACE(per_leaf == 0 ? "one leaf" : "leaves of 7 below an interior root");
    TempDirectory directory;
    WriteFileBytes(directory.Path() / "BOOKS.DBF", DbfImage(table));
    WriteFileBytes(directory.Path() / "BOOKS.CDX", CdxImage(tags, per_leaf));
    const auto indexes = ReadDbaseTable(directory.Path() / "BOOKS.DBF", {}).indexes;
    ASSERT_EQ(indexes.size(), 30u);
    for (std::size_t i = 0; i < indexes.size(); ++i) EXPECT_EQ(indexes[i].Name, "KEY_" + std::to_string(100 + i));
  }
}

TEST(DbaseIndexes, NoFlagMeansNoIndexFileIsRead) {
  DbfTable table = Books(0x03);
  table.production_index = false;
  TempDirectory directory;
  WriteFileBytes(directory.Path() / "BOOKS.DBF", DbfImage(table));
  WriteFileBytes(directory.Path() / "BOOKS.MDX", {1, 2, 3});  // not even a header
  EXPECT_TRUE(ReadDbaseTable(directory.Path() / "BOOKS.DBF", {}).indexes.empty());
}

TEST(DbaseIndexes, FlaggedIndexThatIsMissingIsAWarningNamingIt) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x03, "Books.MDX"}, {0x8B, "Books.MDX"}, {0x04, "Books.MDX"}, {0xF5, "Books.CDX"}, {0x30, "Books.CDX"}};
  for (const auto& [version, missing] : cases) {
    SCOPED_TRACE(missing);
    TempDirectory directory;
    const DbfTable books = Books(version);
    WriteFileBytes(directory.Path() / "Books.dbf", DbfImage(books));
    const TableStructure structure = ReadDbaseTable(directory.Path() / "Books.dbf", {});
    EXPECT_EQ(structure.fields.size(), books.fields.size());
    EXPECT_TRUE(structure.indexes.empty());
    EXPECT_EQ(structure.warnings,
              std::vector<std::string>{"Production index " + (directory.Path() / missing).string() +
                                       " is missing: table " + (directory.Path() / "Books.dbf").string() +
                                       " is read without its index tags."});
  }
}

TEST(DbaseIndexes, MissingMemoFileIsAWarningAndTheFieldsStay) {
  struct Case {
    const char* name;
    std::uint8_t version;
    const char* memo_file;   // written beside the table, or null
    const char* warned_of;   // the file the warning names, or null for no warning
  };
  const Case cases[] = {
      {"dBASE memo without .DBT", 0x83, nullptr, "Books.DBT"},
      {"FoxPro memo without .FPT", 0xF5, nullptr, "Books.FPT"},
      {"dBASE memo with .dbt in other case", 0x83, "BOOKS.dbt", nullptr},
      {"FoxPro memo with .FPT", 0xF5, "Books.FPT", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    DbfTable books = Books(c.version);
    books.production_index = false;
    books.fields.push_back({"NOTES", 'M', 10, 0});
    WriteFileBytes(directory.Path() / "Books.dbf", DbfImage(books));
    if (c.memo_file) WriteFileBytes(directory.Path() / c.memo_file, std::vector<std::uint8_t>(512, 0));
    const TableStructure structure = ReadDbaseTable(directory.Path() / "Books.dbf", {});
    ASSERT_EQ(structure.fields.size(), books.fields.size());
    EXPECT_EQ(structure.fields.back().DataType, ftMemo);
    if (c.warned_of) {
      ASSERT_EQ(structure.warnings.size(), 1u);
      EXPECT_NE(structure.warnings[0].find("Memo file " + (directory.Path() / c.warned_of).string() + " is missing"),
                std::string::npos)
          << structure.warnings[0];
    } else {
      EXPECT_TRUE(structure.warnings.empty());
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
