// Tables of a Visual FoxPro database container: what the container adds to each table's
// structure, and damaged containers, which leave their tables free tables with a warning.
#include <gtest/gtest.h>

#include <functional>

#include "engine/database_snapshot.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbase/dbc_container.h"
#include "engine/dbase/dbc_driver.h"
#include "engine/dbi_errors.h"
#include "engine/session.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/dbc_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using namespace engine::dbase;

// Gives the names in field order, so that one comparison checks names, order and count together.
std::vector<std::string> FieldNames(const TableStructure& structure) {
  std::vector<std::string> names;
  for (const auto& field : structure.fields) names.push_back(field.Name);
  return names;
}

// Ends each line with a line break. The tests use the result as a failure message and as one text
// in which to search for a note wherever it stands.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Returns a reference into the structure, which must therefore outlive the result. A missing index
// throws, which fails the running test with the name that was sought and spares the callers a null
// check.
const TIndexDef& IndexNamed(const TableStructure& structure, const std::string& name) {
  for (const auto& index : structure.indexes) {
    if (index.Name == name) return index;
  }
  throw std::runtime_error("no index " + name);
}

// One expected link as seen from the table being read: side says whether that table is the master
// or the dependent, and the two field numbers, counted from 1, belong to this table and the other
// one.
struct Relation {
  RINTType side;
  std::string other_file;
  RINTQual update;
  RINTQual remove;
  std::uint16_t this_field;
  std::uint16_t other_field;
};

// What one table of the example must look like once the container's data has been added to its
// own. The last two members have defaults, so a case may leave out the descriptions.
struct TableCase {
  const char* file;
  std::vector<std::string> fields;
  std::vector<std::string> primary;     // index names
  std::vector<std::string> unique;      // candidate keys besides the primary key
  std::vector<std::string> not_unique;
  std::vector<Relation> relations;
  std::vector<std::pair<std::uint16_t, std::string>> defaults;  // field number, value
  std::vector<std::string> notes;  // each a part of the notes
  std::string description = {};
  std::vector<std::string> field_descriptions = {};
};

// Each relation is expected twice, once from either side. For customer.dbf it is a master link
// from field 1 to field 2 of orders.dbf, and for orders.dbf a dependent link from field 2 to field
// 1, with the same rules. A rule of Ignore appears in the link as rintRESTRICT, so the note is
// what still tells the two apart; insert rules are found in the notes alone. Likewise a constant
// default such as "unknown" becomes a validity check, while the expression DATE() is kept as a
// note.
TEST(DbaseContainer, EachTableTakesWhatTheContainerSaysOfIt) {
  TempDirectory directory;
  WriteExampleContainerDatabase(directory.Path());
  const std::vector<TableCase> cases = {
      {"customer.dbf",
       {"cust_id", "email", "customer_name", "status"},
       {"CUST_ID"},
       {"EMAIL"},
       {},
       {{rintMASTER, "orders.dbf", rintCASCADE, rintRESTRICT, 1, 2}},
       {{3, "unknown"}, {4, "A"}},
       {"Record rule (FoxPro expression): !EMPTY(email), message \"An e-mail address is needed\"",
        "Field cust_id caption: Customer number",
        "Field status rule (FoxPro expression): INLIST(status, \"A\", \"B\"), message \"A or B\""},
       "People who buy",
       {"", "Where invoices go", "", ""}},
      {"orders.dbf",
       {"order_id", "cust_id", "placed_on", "quantity"},
       {"ORDER_ID"},
       {},
       {"CUST_ID"},
       {{rintDEPENDENT, "customer.dbf", rintCASCADE, rintRESTRICT, 2, 1},
        {rintMASTER, "lines.dbf", rintRESTRICT, rintCASCADE, 1, 2}},
       {{4, "1"}},
       {"Field placed_on default (FoxPro expression): DATE()", "Field quantity rule (FoxPro expression): quantity > 0",
        "Relation Relation 1 to customer_accounts: update Cascade, delete Restrict, insert Restrict."},
       "What's ordered */ -- then\r\nDROP TABLE orders;",
       {"", "", "", ""}},
      {"lines.dbf",
       {"line_id", "order_id", "item_description"},
       {},
       {},
       {"LINE_ID", "ORDER_ID"},
       {{rintDEPENDENT, "orders.dbf", rintRESTRICT, rintCASCADE, 2, 1}},
       {},
       {"Relation Relation 1 to orders: update Ignore, delete Cascade, insert Ignore.", "Field item_description caption: Item"},
       "",
       {"", "", "Item as invoiced"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TableStructure structure = ReadDbaseTable(directory.Path() / c.file, {});
    // A container that cannot be used leads to a warning and a free table, so this check comes
    // first and prints the reason before the names below fail to match.
    EXPECT_TRUE(structure.warnings.empty()) << Joined(structure.warnings);
    EXPECT_EQ(FieldNames(structure), c.fields);
    // A primary key must carry both options, since ixPrimary alone would not say that it is
    // unique.
    for (const auto& name : c.primary) {
      EXPECT_TRUE(IndexNamed(structure, name).Options.Contains(ixPrimary)) << name;
      EXPECT_TRUE(IndexNamed(structure, name).Options.Contains(ixUnique)) << name;
    }
    for (const auto& name : c.unique) {
      EXPECT_FALSE(IndexNamed(structure, name).Options.Contains(ixPrimary)) << name;
      EXPECT_TRUE(IndexNamed(structure, name).Options.Contains(ixUnique)) << name;
      // Being marked unique is not enough for a candidate key: the index must also refuse a second
      // record with the same key.
      EXPECT_TRUE(IndexNamed(structure, name).RefusesDuplicates()) << name << ": a candidate key";
    }
    for (const auto& name : c.not_unique) {
      EXPECT_FALSE(IndexNamed(structure, name).Options.Contains(ixUnique)) << name;
      EXPECT_FALSE(IndexNamed(structure, name).Options.Contains(ixPrimary)) << name;
    }
    // Stops the test when the count is wrong, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ(structure.constraints.size(), c.relations.size());
    for (std::size_t i = 0; i < c.relations.size(); ++i) {
      const RINTDesc& got = structure.constraints[i];
      const Relation& want = c.relations[i];
      EXPECT_EQ(got.eType, want.side);
      // The link may hold a whole path when the table is read by its file, so only the last part
      // is compared.
      EXPECT_EQ(std::filesystem::path(got.szTblName).filename().string(), want.other_file);
      EXPECT_EQ(got.eModOp, want.update);
      EXPECT_EQ(got.eDelOp, want.remove);
      EXPECT_EQ(got.iFldCount, 1);
      EXPECT_EQ(got.aiThisTabFld[0], want.this_field);
      EXPECT_EQ(got.aiOthTabFld[0], want.other_field);
    }
    // Only fields with a constant default have an entry, so i counts entries and not fields: in
    // customer.dbf entry 0 belongs to field 3 and entry 1 to field 4.
    ASSERT_EQ(structure.validity_checks.size(), c.defaults.size());
    for (std::size_t i = 0; i < c.defaults.size(); ++i) {
      EXPECT_EQ(structure.validity_checks[i].iFldNum, c.defaults[i].first);
      EXPECT_EQ(std::string(structure.validity_checks[i].aDefVal), c.defaults[i].second);
    }
    const std::string notes = Joined(structure.notes);
    for (const auto& note : c.notes) EXPECT_NE(notes.find(note), std::string::npos) << note << " in\n" << notes;
    // The missing first letter lets the search catch both "Comment" and "comment".
    EXPECT_EQ(notes.find("omment"), std::string::npos) << "comments are descriptions, not notes:\n" << notes;
    EXPECT_EQ(structure.description, c.description);
    // There is one entry for each field, empty where the container has no description, so the
    // position alone tells which field a text belongs to.
    EXPECT_EQ(structure.field_descriptions, c.field_descriptions);
  }
}

TEST(DbaseContainer, ContainerObjectsSkipDeletedRecordsAndDecodeProperties) {
  TempDirectory directory;
  WriteExampleContainerDatabase(directory.Path());
  const DbcContainer container = ReadDbcContainerFile(directory.Path() / "SHOP.DBC", nullptr);
  // The container has the name in small letters, so the lookup must ignore case. It returns a
  // pointer that is null when nothing matches, hence the assertion before orders->id is used.
  const DbcObject* orders = container.TableNamed("ORDERS");
  ASSERT_NE(orders, nullptr);
  // Fields are found through the id of their table, the parent link that the damage cases below
  // break. The count is exact, so a deleted record taken for a live one would show here.
  EXPECT_EQ(container.Children(orders->id, "Field").size(), 4U);
  const auto views = container.OfType("View");
  ASSERT_EQ(views.size(), 1U);
  EXPECT_EQ(views[0]->Property(dbc_property::kSql), "SELECT * FROM orders WHERE quantity > 10");
  // Looks up by data file instead of by table name; the two differ here, as lines.dbf is the table
  // order_lines.
  EXPECT_EQ(container.TableForFile("LINES.DBF")->name, "order_lines");
}

// Object ids of the example: 6 the customer table, 7 its first field.
constexpr std::int32_t kCustomerTable = 6;
constexpr std::int32_t kFirstField = 7;

// damage changes the list of objects in memory before it is written out, so each case starts from
// the same sound list and differs from it in one place.
struct DamageCase {
  const char* name;
  std::function<void(std::vector<DbcObjectFixture>&)> damage;
  std::string object;  // the object the error names
  std::string detail;  // a part of the error's detail
};

// The same damage is met in two ways. Reading the container itself must throw an error that names
// the object and an offset, while reading a table that belongs to it must succeed and report the
// trouble as a warning.
TEST(DbaseContainer, DamagedContainerNamesObjectAndOffsetAndLeavesFreeTables) {
  // The return type is spelled out because a lambda would otherwise return a copy, and the changes
  // made through it would never reach the list.
  const auto object_with = [](std::vector<DbcObjectFixture>& objects, std::int32_t id) -> DbcObjectFixture& {
    for (auto& object : objects) {
      if (object.id == id) return object;
    }
    throw std::runtime_error("no object");
  };
  // The property memos are built with an explicit length of 7 because they contain zero bytes, at
  // the first of which a plain literal would end. Their first four bytes hold the record's length,
  // low byte first: 40 00 00 00 is 64, far more than the 7 bytes present, whereas the next memo
  // gives its true length and fails on the id instead.
  const std::vector<DamageCase> cases = {
      {"parent missing", [&](auto& objects) { object_with(objects, kFirstField).parent = 99; }, "7 (Field cust_id)",
       "the parent 99 does not exist"},
      {"loop of parents",
       [&](auto& objects) {
         // The first field already has the table as its parent, so this closes a loop of two: 6
         // points to 7 and 7 back to 6.
         object_with(objects, kCustomerTable).parent = kFirstField;
       },
       "(Table customer_accounts)", "loop"},
      {"own parent", [&](auto& objects) { object_with(objects, kFirstField).parent = kFirstField; }, "7 (Field cust_id)",
       "its own parent"},
      {"property cut short",
       [&](auto& objects) {
         // A record that claims 64 bytes and holds 7.
         object_with(objects, kFirstField).property_memo = std::string("\x40\x00\x00\x00\x01\x00\x38", 7);
       },
       "7 (Field cust_id)", "cut short"},
      {"property id of no bytes",
       [&](auto& objects) { object_with(objects, kFirstField).property_memo = std::string("\x07\x00\x00\x00\x00\x00\x38", 7); },
       "7 (Field cust_id)", "is not one"},
      {"second object of one id", [&](auto& objects) { object_with(objects, kFirstField).id = kCustomerTable; },
       "(Field cust_id)", "a second object has the id 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    WriteExampleContainerDatabase(directory.Path());
    // Rebuild the container with the damage; the tables stay.
    std::vector<DbcObjectFixture> objects = DbcDatabaseObjects();
    objects.push_back({6, 1, "Table", "customer_accounts", {{1, DbcText("customer.dbf")}}, {}, false, {}});
    objects.push_back({7, 6, "Field", "cust_id", {{56, DbcText("Customer number")}}, {}, false, {}});
    // Adds the other three fields, so the container lists four, as many as customer.dbf holds.
    // With fewer, the differing counts would be a second fault beside the intended one.
    for (const char* name : {"email", "customer_name", "status"}) {
      // Takes the next id from the size of the list, which works as long as the ids run from 1
      // without gaps: after object 7 these become 8, 9 and 10.
      objects.push_back({static_cast<std::int32_t>(objects.size() + 1), 6, "Field", name, {}, {}, false, {}});
    }
    // Must come after all objects are added, since the cases look up ids 6 and 7, and before the
    // files are written.
    c.damage(objects);
    WriteDbcFiles(directory.Path(), "SHOP", objects);
    try {
      ReadDbcContainerFile(directory.Path() / "SHOP.DBC", nullptr);
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Context("File"), (directory.Path() / "SHOP.DBC").string());
      EXPECT_NE(error.Context("Object").find(c.object), std::string::npos) << error.Context("Object");
      EXPECT_NE(error.Detail().find("offset 0x"), std::string::npos) << error.Detail();
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
    const TableStructure structure = ReadDbaseTable(directory.Path() / "customer.dbf", {});
    // These are the names from the table's own file, in capitals and at most 10 characters long:
    // customer_name is cut to CUSTOMER_N. They show that nothing from the damaged container was
    // used, not even for fields it describes correctly.
    EXPECT_EQ(FieldNames(structure), (std::vector<std::string>{"CUST_ID", "EMAIL", "CUSTOMER_N", "STATUS"}));
    ASSERT_EQ(structure.warnings.size(), 1U);
    EXPECT_NE(structure.warnings[0].find("read as a free table"), std::string::npos) << structure.warnings[0];
  }
}

// Here the container is absent, incomplete or at odds with the table, and not damaged inside. The
// result must be the same as for damage: the table is read with the names in its own file, and one
// warning gives the reason.
TEST(DbaseContainer, TableWhoseContainerIsMissingOrSaysOtherwiseIsReadWithItsShortNames) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> change;
    std::string warning;
  };
  // Each change is made to the complete example. The last two write a new container that is sound
  // in itself: one lists only other.dbf, the other lists customer.dbf with 1 field where the file
  // has 4.
  const std::vector<Case> cases = {
      {"container missing", [](const auto& dir) { std::filesystem::remove(dir / "SHOP.DBC"); }, "which is missing"},
      {"memo file missing", [](const auto& dir) { std::filesystem::remove(dir / "SHOP.DCT"); }, "is missing"},
      {"table not listed",
       [](const auto& dir) {
         auto objects = DbcDatabaseObjects();
         objects.push_back({6, 1, "Table", "other", {{1, DbcText("other.dbf")}}, {}, false, {}});
         WriteDbcFiles(dir, "SHOP", objects);
       },
       "does not list table"},
      {"field counts differ",
       [](const auto& dir) {
         auto objects = DbcDatabaseObjects();
         objects.push_back({6, 1, "Table", "customer_accounts", {{1, DbcText("customer.dbf")}}, {}, false, {}});
         objects.push_back({7, 6, "Field", "cust_id", {}, {}, false, {}});
         WriteDbcFiles(dir, "SHOP", objects);
       },
       "lists 1 fields of table customer_accounts, its file holds 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    WriteExampleContainerDatabase(directory.Path());
    c.change(directory.Path());
    const TableStructure structure = ReadDbaseTable(directory.Path() / "customer.dbf", {});
    EXPECT_EQ(FieldNames(structure), (std::vector<std::string>{"CUST_ID", "EMAIL", "CUSTOMER_N", "STATUS"}));
    ASSERT_EQ(structure.warnings.size(), 1U);
    EXPECT_NE(structure.warnings[0].find(c.warning), std::string::npos) << structure.warnings[0];
  }
}

// With the container itself as the database, tables go by their long names and not by file names,
// both in the listing and in the links between them.
TEST(DbaseContainer, ContainerChosenAsDatabaseListsItsTablesByTheirNames) {
  TempDirectory directory;
  WriteExampleContainerDatabase(directory.Path());
  const DbcDriver driver;
  const std::filesystem::path container = directory.Path() / "SHOP.DBC";
  EXPECT_TRUE(driver.IsDatabaseFileName(container));
  EXPECT_EQ(driver.ListTables(container, nullptr),
            (std::vector<std::string>{"customer_accounts", "orders", "order_lines"}));
  const DriverOptions options;
  // The table is asked for by its name in the container, and the driver finds the data file from
  // that.
  const TableStructure orders = driver.ReadStructure({container, "orders", options, nullptr, nullptr});
  EXPECT_EQ(FieldNames(orders), (std::vector<std::string>{"order_id", "cust_id", "placed_on", "quantity"}));
  ASSERT_EQ(orders.constraints.size(), 2U);
  EXPECT_EQ(std::string(orders.constraints[0].szTblName), "customer_accounts");
  // A link's name is the dependent table's name, an underscore and the relation's own name. Both
  // relations here are called Relation 1, so the table's name is what keeps them apart.
  EXPECT_EQ(std::string(orders.constraints[0].szRintName), "orders_Relation 1");
  EXPECT_EQ(std::string(orders.constraints[1].szTblName), "order_lines");
  EXPECT_EQ(std::string(orders.constraints[1].szRintName), "order_lines_Relation 1");
  EXPECT_THROW(driver.ReadStructure({container, "no_such_table", options, nullptr, nullptr}), EDBEngineError);

  // Object 1 now names a parent, 2, that does not exist. There is no free table to fall back on
  // when the container is the database, so the listing throws where reading a single table would
  // only warn.
  WriteDbcFiles(directory.Path(), "SHOP", {{1, 2, "Database", "Database", {}, {}, false, {}}});
  EXPECT_THROW(driver.ListTables(container, nullptr), EDBEngineError);
}

// A folder with a container in it must show the container's tables by their long names, each once
// and without its file, next to tables that belong to no container.
TEST(DbaseContainer, FolderHoldingAContainerListsItsTablesAsTheContainerDoes) {
  TempDirectory directory;
  WriteExampleContainerDatabase(directory.Path());
  DbfTable free_table;
  free_table.version = 0x30;
  free_table.fields = {{"CODE", 'C', 4}};
  WriteFileBytes(directory.Path() / "free.dbf", DbfImage(free_table));
  const std::string folder = directory.Path().string() + "/";
  const std::string container = (directory.Path() / "SHOP.DBC").string();
  Session session(directory.Path() / "no-aliases.conf");
  std::vector<std::string> listed;
  session.GetTableNames(container, "*.*", true, false, listed);
  std::vector<std::string> in_folder;
  session.GetTableNames(folder, "*.*", true, false, in_folder);
  std::vector<std::string> expected = listed;
  // free.dbf is not in the container, so it keeps its file name. The list is then sorted because
  // the folder's listing is expected in sorted order, while the container's own need not be.
  expected.push_back("free.dbf");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(in_folder, expected);
  EXPECT_TRUE(session.TakeWarnings().empty());

  // Each table reads as it does from the container itself, links naming the other tables alike.
  const DatabaseSnapshot from_folder = ReadDatabaseSnapshot(session, folder, listed, {.masters = true});
  const DatabaseSnapshot from_container = ReadDatabaseSnapshot(session, container, listed, {.masters = true});
  // The loop uses one index for both snapshots, so their sizes must agree before it starts.
  ASSERT_EQ(from_folder.tables.size(), from_container.tables.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE(listed[i]);
    const TableSnapshot& got = from_folder.tables[i];
    const TableSnapshot& want = from_container.tables[i];
    ASSERT_FALSE(got.error);
    EXPECT_EQ(got.name, listed[i]);
    ASSERT_EQ(got.fields.size(), want.fields.size());
    for (std::size_t f = 0; f < got.fields.size(); ++f) EXPECT_EQ(got.fields[f].Name, want.fields[f].Name);
    ASSERT_EQ(got.links.size(), want.links.size());
    // Links must name the other table in the same way from either starting point, or a link read
    // from the folder would not match a name in the folder's listing.
    for (std::size_t l = 0; l < got.links.size(); ++l) EXPECT_EQ(got.links[l].other_table, want.links[l].other_table);
    EXPECT_EQ(got.notes, want.notes);
  }
  EXPECT_EQ(from_folder.masters.size(), from_container.masters.size());

  // A container that cannot be read leaves its tables' files to be listed as free tables.
  WriteDbcFiles(directory.Path(), "SHOP", {{1, 2, "Database", "Database", {}, {}, false, {}}});
  // The container has just been replaced on disk, so the session's connections are dropped before
  // the folder is listed again.
  session.DropConnections();
  session.GetTableNames(folder, "*.*", true, false, in_folder);
  // in_folder still held the earlier names, so an exact match also requires the call to replace
  // the list and not add to it. All four tables now appear by file name: order_lines, for one, has
  // become lines.dbf.
  EXPECT_EQ(in_folder, (std::vector<std::string>{"customer.dbf", "free.dbf", "lines.dbf", "orders.dbf"}));
  const auto warnings = session.TakeWarnings();
  // One warning covers the whole container; it is not repeated for each of its three tables.
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("SHOP.DBC cannot be read, so its tables are listed as free tables"), std::string::npos)
      << warnings[0];
}

// Runs against sample files kept outside the test's own directory and is skipped when they are not
// there, so a run without them says nothing about these keys and relations.
TEST(DbaseContainer, RealSampleKeysAndRelations) {
  const std::filesystem::path samples = RealWorldDirectory("dbase");
  if (samples.empty()) GTEST_SKIP() << "the real-world samples (../shared/realworld/dbase) are not here";
  struct Case {
    const char* file;
    std::vector<std::string> primary;
    std::vector<std::string> plain;
    std::vector<Relation> relations;
  };
  // contacts and calls name no primary key: their candidate keys serve.
  const std::vector<Case> cases = {
      {"types.dbf", {"TYPE_ID"}, {}, {{rintMASTER, "contacts.dbf", rintRESTRICT, rintRESTRICT, 1, 21}}},
      {"setup.dbf", {"KEY_NAME"}, {}, {}},
      {"contacts.dbf",
       {"CONTACT_ID"},
       {"TYPE_ID"},
       {{rintDEPENDENT, "types.dbf", rintRESTRICT, rintRESTRICT, 21, 1},
        {rintMASTER, "calls.dbf", rintRESTRICT, rintRESTRICT, 1, 2}}},
      {"calls.dbf", {"CALL_ID"}, {"CONTACT_ID"}, {{rintDEPENDENT, "contacts.dbf", rintRESTRICT, rintRESTRICT, 2, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const TableStructure structure = ReadDbaseTable(samples / "ruby-dbf" / "foxprodb" / c.file, {});
    EXPECT_TRUE(structure.warnings.empty()) << Joined(structure.warnings);
    // IndexNamed throws when the index is absent, so these lines check that it exists as well as
    // what kind it is.
    for (const auto& name : c.primary) EXPECT_TRUE(IndexNamed(structure, name).Options.Contains(ixPrimary)) << name;
    for (const auto& name : c.plain) EXPECT_FALSE(IndexNamed(structure, name).Options.Contains(ixUnique)) << name;
    ASSERT_EQ(structure.constraints.size(), c.relations.size());
    for (std::size_t i = 0; i < c.relations.size(); ++i) {
      // As in the example database, each relation shows up from both sides: types.dbf links its
      // field 1 to field 21 of contacts.dbf, and contacts.dbf links 21 back to 1.
      EXPECT_EQ(structure.constraints[i].eType, c.relations[i].side);
      EXPECT_EQ(std::filesystem::path(structure.constraints[i].szTblName).filename().string(), c.relations[i].other_file);
      EXPECT_EQ(structure.constraints[i].aiThisTabFld[0], c.relations[i].this_field);
      EXPECT_EQ(structure.constraints[i].aiOthTabFld[0], c.relations[i].other_field);
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
