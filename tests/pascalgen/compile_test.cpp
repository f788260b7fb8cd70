#include <gtest/gtest.h>

#include "tests/pascalgen/pascal_compiler.h"
#include "tests/pascalgen/shop_database.h"
#include "tests/support/temp_directory.h"

namespace orvinel::pascalgen {
namespace {

#define SKIP_WITHOUT_FREE_PASCAL() \
  if (!testing::FreePascalAvailable()) GTEST_SKIP() << "fpc (Debian fp-compiler) is not installed"

// Generates the unit and, in library mode, the project for the tables of a directory, and
// compiles them.
void ExpectCompiles(const std::filesystem::path& source_directory, const TablesList& tables, bool library_mode) {
  SCOPED_TRACE(library_mode ? "library mode" : "unit mode");
  const testing::GeneratedCode code = testing::GenerateCode(source_directory, tables, library_mode);
  testing::TempDirectory build;
  const auto result =
      testing::CompileGeneratedCode(build.Path(), "Create_DataBase", code.unit, "CreateDataBase", code.project);
  EXPECT_TRUE(result.ok) << result.output;
}

TEST(GeneratedCodeCompiles, ConstraintsChecksAndQuotedNamesInBothModes) {
  SKIP_WITHOUT_FREE_PASCAL();
  struct Case {
    const char* name;
    void (*write)(const std::filesystem::path&);
  };
  for (const Case& c : {Case{"shop", testing::WriteShopDatabase}, Case{"quoted names", testing::WriteQuotedNamesDatabase}}) {
    SCOPED_TRACE(c.name);
    testing::TempDirectory source;
    c.write(source.Path());
    const TablesList tables = testing::ListTables(source.Path());
    ExpectCompiles(source.Path(), tables, false);
    ExpectCompiles(source.Path(), tables, true);
  }
}

TEST(GeneratedCodeCompiles, BundledSampleDatabaseInBothModes) {
  SKIP_WITHOUT_FREE_PASCAL();
  const std::filesystem::path examples = std::filesystem::path(ORVINEL_SOURCE_DIR) / "examples";
  const TablesList tables = testing::ListTables(examples);
  ASSERT_FALSE(tables.items.empty()) << "no tables in " << examples;
  ExpectCompiles(examples, tables, false);
  ExpectCompiles(examples, tables, true);
}

TEST(GeneratedCodeCompiles, EmptyTableList) {
  SKIP_WITHOUT_FREE_PASCAL();
  testing::TempDirectory source;
  ExpectCompiles(source.Path(), {}, false);
  ExpectCompiles(source.Path(), {}, true);
}

}  // namespace
}  // namespace orvinel::pascalgen
