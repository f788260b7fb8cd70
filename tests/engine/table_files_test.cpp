// Finding a table's files in its directory, and how long what was read is kept.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>

#include "engine/dbi.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/table_files.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

void Touch(const std::filesystem::path& path) { WriteFileBytes(path, {0}); }

// Lets the directory's last change fall in an earlier tick of the file system's clock, so that
// its listing may be kept.
void LetTheClockTick() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

TEST(TableFiles, NamesAreFoundIgnoringCaseWithTheExactNameFirst) {
  TempDirectory directory;
  for (const char* name : {"ORDERS.DB", "orders.db", "Orders.PX", "orders.X02", "ORDERS.xg0", "orders.VAL",
                           "ordersX.X03", "other.X02"}) {
    Touch(directory.Path() / name);
  }
  std::filesystem::create_directory(directory.Path() / "Orders.X04");  // not a file
  std::filesystem::create_symlink(directory.Path() / "orders.VAL", directory.Path() / "orders.Y02");

  const struct {
    std::string name;
    std::optional<std::string> found;
  } cases[] = {{"orders.db", "orders.db"},  {"ORDERS.DB", "ORDERS.DB"}, {"Orders.db", "ORDERS.DB"},
               {"orders.px", "Orders.PX"},  {"ORDERS.X04", std::nullopt}, {"orders", std::nullopt},
               {"missing.db", std::nullopt}};
  for (const auto& test : cases) {
    const auto found = FindFileIgnoringCase(directory.Path(), test.name, nullptr);
    EXPECT_EQ(found ? std::optional(found->filename().string()) : std::nullopt, test.found) << test.name;
  }

  std::vector<std::string> family;
  for (const auto& path : FindFamilyFiles(directory.Path(), "Orders", "X??", nullptr)) family.push_back(path.filename().string());
  EXPECT_EQ(family, (std::vector<std::string>{"ORDERS.xg0", "orders.X02"}));
  EXPECT_EQ(FindFamilyFiles(directory.Path(), "ORDERS", "y??", nullptr).size(), 1u);  // a link to a file counts
  EXPECT_TRUE(FindFamilyFiles(directory.Path() / "absent", "orders", "X??", nullptr).empty());
  EXPECT_FALSE(FindFileIgnoringCase(directory.Path() / "absent", "orders.db", nullptr));
}

// A folder of many tables is searched by its names' order with letter case ignored: names that
// sort differently by raw bytes ("_" lies between "Z" and "a"), prefixes of one another, several
// dots and bytes above 127 must all still be found, and only the names that match.
TEST(TableFiles, EveryNameOfALargeFolderIsFoundByItsOrderIgnoringCase) {
  TempDirectory directory;
  std::vector<std::string> names;
  for (int number = 0; number < 120; ++number) {
    const std::string stem = (number % 2 ? "t" : "T") + std::to_string(number);
    names.push_back(stem + (number % 3 ? ".db" : ".DB"));
    names.push_back(stem + ".X02");
  }
  for (const char* name : {"a_b.db", "AZ.db", "Az_.DB", "a.b.c.DB", "a.b.VAL", "\xc3\x84rger.db", "\xc3\xa4rger.db", "_.db"}) {
    names.push_back(name);
  }
  for (const auto& name : names) Touch(directory.Path() / name);
  DirectoryListings listings;

  for (const auto& name : names) {
    std::string other_case = name;
    for (char& c : other_case) {
      const auto byte = static_cast<unsigned char>(c);
      c = static_cast<char>(std::isupper(byte) ? std::tolower(byte) : std::toupper(byte));
    }
    const auto found = FindFileIgnoringCase(directory.Path(), other_case, &listings);
    EXPECT_EQ(found ? found->filename().string() : "(none)", name) << other_case;
  }
  for (const auto& [stem, expected] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"t1", {"t1.X02"}}, {"T10", {"T10.X02"}}, {"a.b", {}}, {"AZ", {}}}) {
    std::vector<std::string> family;
    for (const auto& path : FindFamilyFiles(directory.Path(), stem, "X??", &listings)) family.push_back(path.filename().string());
    EXPECT_EQ(family, expected) << stem;
  }
  std::vector<std::string> stems;
  for (const auto& path : FindFamilyFiles(directory.Path(), "A.B", "???", &listings)) stems.push_back(path.filename().string());
  EXPECT_EQ(stems, (std::vector<std::string>{"a.b.VAL"}));
  EXPECT_EQ(FindFamilyFiles(directory.Path(), "a.B", "c.DB", &listings).size(), 0u) << "the stem ends at the last dot";
  EXPECT_EQ(FindFamilyFiles(directory.Path(), "a.b.c", "DB", &listings).size(), 1u);
  EXPECT_FALSE(FindFileIgnoringCase(directory.Path(), "rger.db", &listings));
  EXPECT_FALSE(FindFileIgnoringCase(directory.Path(), "t1", &listings));
}

TEST(TableFiles, AKeptListingSeesFilesAddedRemovedAndRenamedSince) {
  TempDirectory directory;
  Touch(directory.Path() / "a.db");
  DirectoryListings listings;
  LetTheClockTick();
  ASSERT_TRUE(FindFileIgnoringCase(directory.Path(), "A.DB", &listings));  // listed and kept

  Touch(directory.Path() / "b.db");
  EXPECT_TRUE(FindFileIgnoringCase(directory.Path(), "B.DB", &listings));
  LetTheClockTick();
  std::filesystem::rename(directory.Path() / "a.db", directory.Path() / "c.db");
  EXPECT_FALSE(FindFileIgnoringCase(directory.Path(), "a.db", &listings));
  EXPECT_TRUE(FindFileIgnoringCase(directory.Path(), "C.db", &listings));
  LetTheClockTick();
  std::filesystem::remove(directory.Path() / "b.db");
  EXPECT_FALSE(FindFileIgnoringCase(directory.Path(), "b.db", &listings));
}

// What a session keeps of a folder is its own: another session lists the folder afresh.
TEST(TableFiles, EachSessionKeepsItsOwnListings) {
  TempDirectory directory;
  Touch(directory.Path() / "a.db");
  LetTheClockTick();
  const auto names = [&](Session& session) {
    std::vector<std::string> list;
    session.GetTableNames(directory.PathWithSlash(), "*.*", true, false, list);
    return list;
  };
  Session first(directory.Path() / "no-aliases.conf");
  ASSERT_EQ(names(first), std::vector<std::string>{"a.db"});

  // A table added behind the listing's back: the folder's modification time is put back.
  struct stat folder {};
  ASSERT_EQ(::stat(directory.Path().c_str(), &folder), 0);
  Touch(directory.Path() / "b.db");
  const timespec times[2] = {folder.st_atim, folder.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, directory.Path().c_str(), times, 0), 0);

  EXPECT_EQ(names(first), std::vector<std::string>{"a.db"}) << "the first session's listing is kept";
  Session second(directory.Path() / "no-aliases.conf");
  EXPECT_EQ(names(second), (std::vector<std::string>{"a.db", "b.db"}));
}

TEST(TableFiles, AnOpenTableServesWhatItReadAndANewOperationReadsAfresh) {
  TempDirectory directory;
  DbfTable parts;
  parts.fields = {{"NAME", 'C', 10}};
  WriteFileBytes(directory.Path() / "parts.dbf", DbfImage(parts));
  Session session(directory.Path() / "no-aliases.conf");

  TTable table(session);
  table.DatabaseName = directory.PathWithSlash();
  table.TableName = "parts.dbf";
  table.Open();
  parts.fields.push_back({"PRICE", 'N', 9, 2});
  parts.version = 0x04;
  parts.properties = {{1, 1, ""}};
  WriteFileBytes(directory.Path() / "parts.dbf", DbfImage(parts));
  table.FieldDefs.Update();
  EXPECT_EQ(table.FieldDefs.Count(), 1);
  hDBICur checks = nullptr;
  Check(DbiOpenVchkList(table.DBHandle(), "parts.dbf", nullptr, checks));
  VCHKDesc check{};
  EXPECT_EQ(DbiGetNextRecord(checks, dbiNOLOCK, &check, nullptr), DBIERR_EOF);
  Check(DbiCloseCursor(checks));

  // The next operation starts from the files as they are now, while the open table keeps its own.
  session.DropConnections();
  TTable fresh(session);
  fresh.DatabaseName = directory.PathWithSlash();
  fresh.TableName = "parts.dbf";
  fresh.FieldDefs.Update();
  EXPECT_EQ(fresh.FieldDefs.Count(), 2);
  table.FieldDefs.Update();
  EXPECT_EQ(table.FieldDefs.Count(), 1);
  table.Close();
}

}  // namespace
}  // namespace orvinel::testing
