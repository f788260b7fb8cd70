#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine/access/access_table.h"
#include "engine/alias_file.h"
#include "engine/dbi.h"
#include "engine/dbi_errors.h"
#include "engine/session.h"
#include "tests/support/access_writer.h"
#include "tests/support/temp_directory.h"

// Damaged Access files: each gives an error naming the file or reads as far as it is sound,
// never a crash or a hang. And how an Access database is chosen: by its path or by an alias.
namespace orvinel::testing {
namespace {

using namespace engine;

void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads everything a run reads; an engine error is a fine outcome.
void ReadEverything(const std::filesystem::path& file) {
  try {
    for (const auto& name : ListAccessTables(file)) {
      ReadAccessTable(file, name);
      const auto reader = OpenAccessRecords(file, name);
      FieldValue value;
      while (reader->Next()) {
        for (int field = 0; field < static_cast<int>(reader->Fields().size()); ++field) reader->ReadValue(field, value);
      }
    }
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.Context("File"), file.string()) << error.what();
  }
}

TEST(AccessDamage, AnEmptyCatalogIsAnErrorNamingTheFile) {
  TempDirectory folder;
  for (const int version : {0, 1, 6}) {
    SCOPED_TRACE(version);
    const auto file = folder.Path() / "empty.accdb";
    WriteBytes(file, test::AccessFirstPages(static_cast<std::uint8_t>(version)));
    try {
      ListAccessTables(file);
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Context("File"), file.string());
      EXPECT_NE(std::string(error.what()).find("catalog"), std::string::npos) << error.what();
    }
  }
}

// Where the library explains why it cannot read a part, its words follow our error: here the
// page it expected to be a table definition, and the first byte it found there.
TEST(AccessDamage, TheLibrarysExplanationFollowsTheError) {
  test::AccessTableFixture table{"Customers", {{"ID", test::AccessType::long_integer}}, {{test::AccessLittleEndian(1, 4)}}};
  auto not_a_definition = test::AccessDatabase(1, {table});
  not_a_definition[4 * 4096] = 0x01;  // the table's definition page, made a data page
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"an empty catalog page", test::AccessFirstPages(1),
       "page 2: the system catalog cannot be read; the file is damaged or encrypted with a password (libmdb: "
       "mdb_read_table: Page 2 [size=4096] is not a valid table definition page (First byte = 0x00, expected 0x02))"},
      {"a table definition page of another kind", not_a_definition,
       "page 4: the table definition cannot be read (libmdb: mdb_read_table: Page 4 [size=4096] is not a valid table "
       "definition page (First byte = 0x01, expected 0x02))"},
  };
  TempDirectory folder;
  const auto file = folder.Path() / "shop.mdb";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, c.bytes);
    try {
      ReadAccessTable(file, "Customers");
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Context("File"), file.string());
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// A definition whose counts of columns or indexes its pages cannot hold: the table is refused with
// the count and the definition page's place, before the library walks that many entries.
TEST(AccessDamage, DefinitionCountsBeyondTheirPagesAreAnError) {
  constexpr std::size_t kDefinitionPage = 4 * 4096;
  constexpr std::size_t kColumnCountOffset = 45;
  constexpr std::size_t kIndexCountOffset = 47;
  const test::AccessTableFixture table{"Customers", {{"ID", test::AccessType::long_integer}}, {}};
  const struct {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> count;
    const char* message;
  } cases[] = {
      {"columns past any table", kColumnCountOffset, {0xFF, 0xFF},
       "offset 0x4000: the definition on page 4 claims 65535 columns, more than the 4096 a table can have"},
      {"indexes past any table", kIndexCountOffset, {0x00, 0x00, 0x01, 0x00},
       "offset 0x4000: the definition on page 4 claims 65536 indexes, more than the 4096 a table can have"},
      {"columns past its one page", kColumnCountOffset, {0x2C, 0x01},
       "offset 0x4000: the definition on page 4 claims 300 columns and 0 indexes (0 with columns), which need 8163 "
       "bytes; its pages hold 4096"},
  };
  TempDirectory folder;
  const auto file = folder.Path() / "shop.mdb";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = test::AccessDatabase(1, {table});
    std::copy(c.count.begin(), c.count.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kDefinitionPage + c.offset));
    WriteBytes(file, bytes);
    try {
      ReadAccessTable(file, "Customers");
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Context("Table"), "Customers");
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(AccessDamage, NotAnAccessFileIsAnErrorNamingTheFile) {
  TempDirectory folder;
  const auto file = folder.Path() / "notes.mdb";
  WriteBytes(file, {'h', 'e', 'l', 'l', 'o'});
  try {
    ListAccessTables(file);
    ADD_FAILURE() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.Context("File"), file.string());
  }
}

// Samples cut at page boundaries and with bytes changed in their first pages: the catalog, the
// table definitions and the first data pages.
TEST(AccessDamage, DamagedSamplesGiveErrorsOrSoundAnswers) {
  const auto root = RealWorldDirectory("access");
  if (root.empty()) GTEST_SKIP() << "the shared real-world samples are not present";
  TempDirectory folder;
  std::mt19937 random(17);
  for (const char* sample : {"V1997/indexTestV1997.mdb", "V2010/indexTestV2010.accdb"}) {
    SCOPED_TRACE(sample);
    const auto original = ReadBytes(root / sample);
    const std::size_t page_size = std::string(sample).find("1997") != std::string::npos ? 2048 : 4096;
    const auto file = folder.Path() / std::filesystem::path(sample).filename();
    for (const std::size_t pages : {1, 3, 10, 40}) {
      SCOPED_TRACE("cut after page " + std::to_string(pages));
      WriteBytes(file, std::vector<std::uint8_t>(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(
                                                                                          std::min(original.size(), pages * page_size))));
      ReadEverything(file);
    }
    for (int round = 0; round < 12; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      auto damaged = original;
      const std::size_t limit = std::min(damaged.size(), 48 * page_size);
      for (int change = 0; change < 40; ++change) {
        damaged[page_size + random() % (limit - page_size)] = static_cast<std::uint8_t>(random());
      }
      WriteBytes(file, damaged);
      ReadEverything(file);
    }
  }
}

TEST(AccessSource, ChosenByPathOrByAlias) {
  const auto root = RealWorldDirectory("access");
  if (root.empty()) GTEST_SKIP() << "the shared real-world samples are not present";
  const auto file = root / "V2010/indexTestV2010.accdb";
  TempDirectory folder;
  const auto alias_file = folder.Path() / "aliases.conf";
  std::ofstream(alias_file) << "[ORDERS]\nTYPE=MSACCESS\nDATABASE NAME=" << file.string() << "\n";
  Session session(alias_file);
  for (const std::string& database : {file.string(), std::string("ORDERS")}) {
    SCOPED_TRACE(database);
    std::vector<std::string> names;
    session.GetTableNames(database, "*.*", true, false, names);
    EXPECT_EQ(names, (std::vector<std::string>{"Table1", "Table2", "Table3"}));
  }
  DBDesc description;
  Check(DbiGetDatabaseDesc(session, "ORDERS", description));
  EXPECT_EQ(std::string(description.szPhyName), file.string());
  try {
    session.OpenDatabase((folder.Path() / "missing.mdb").string());
    ADD_FAILURE() << "no error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.Context("File"), (folder.Path() / "missing.mdb").string());
  }
}

TEST(AccessSource, AnAccessAliasNeedsItsDatabaseName) {
  EXPECT_THROW(ParseAliasText("[A]\nTYPE=MSACCESS\nPATH=/tmp\n", "aliases.conf"), EDBEngineError);
  const auto aliases = ParseAliasText("[A]\nTYPE=MSACCESS\nDATABASE NAME=/data/a.mdb\n", "aliases.conf");
  ASSERT_EQ(aliases.size(), 1u);
  EXPECT_EQ(aliases[0].database_file, "/data/a.mdb");
  EXPECT_EQ(aliases[0].path, "/data");
  EXPECT_EQ(aliases[0].default_driver, "MSACCESS");
}

}  // namespace
}  // namespace orvinel::testing
