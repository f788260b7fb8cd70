/*
 * Checks what a database snapshot holds after reading Paradox tables: fields, checks, links, the
 * master tables that links point to, and errors. The fixture writes a small database to a
 * temporary directory, and each test reads chosen tables from it through one session. A table or
 * master that cannot be read does not make the reading throw; its entry keeps the error, and
 * ThrowIfUnread raises it when asked. The options passed to Read decide whether masters are read
 * and whether reading goes on after a failed table.
 */
#include "engine/database_snapshot.h"

#include <gtest/gtest.h>

#include "engine/session.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::engine {
namespace {

using testing::ParadoxCheckFixture;
using testing::ParadoxTableFixture;

// customer.db (key CustNo) is the master of orders.db, whose second link names a table that is
// not there.
class DatabaseSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParadoxTableFixture customer;
    customer.file_name = "customer.db";
    customer.fields = {{"CustNo", 'I'}, {"Company", 'A', 30}};
    customer.key_fields = 1;
    ParadoxTableFixture orders;
    orders.file_name = "orders.db";
    orders.fields = {{"OrderNo", 'I'}, {"CustNo", 'I'}, {"Terms", 'A', 6}};
    orders.key_fields = 1;
    // Each link gives its name, its fields in this table, the master's file and the field numbers
    // there. The closing true comes back as rintCASCADE in the link's update rule.
    orders.constraints = {{"OrderCustomer", {"CustNo"}, "customer.db", {1}, true},
                          {"OrderAgent", {"OrderNo"}, "agents.db", {1}, false}};
    ParadoxCheckFixture terms;
    terms.field = "Terms";
    terms.maximum = "Net 90";
    terms.default_value = "Net 30";
    orders.checks = {terms};
    ParadoxTableFixture agents;
    agents.file_name = "agents.db";
    agents.fields = {{"AgentNo", 'I'}};
    agents.key_fields = 1;
    testing::WriteParadoxDatabase(m_directory.Path(), {customer, orders, agents});
    // agents.db is written with the others and then removed, so the link in orders.db stays while
    // its target is gone. The test of masters needs exactly this state.
    std::filesystem::remove(m_directory.Path() / "agents.db");
  }

  DatabaseSnapshot Read(const std::vector<std::string>& tables, const SnapshotReading& reading = {}) {
    return ReadDatabaseSnapshot(m_session, m_directory.PathWithSlash(), tables, reading);
  }

  // Must stay above m_session, whose initializer uses this path: members are built in the order
  // they are declared and destroyed in reverse.
  testing::TempDirectory m_directory;
  Session m_session{m_directory.Path() / "no-aliases.conf"};
};

TEST_F(DatabaseSnapshotTest, HoldsWhatTheTableObjectsRead) {
  const DatabaseSnapshot snapshot = Read({"orders.db"});
  ASSERT_EQ(snapshot.tables.size(), 1u);
  const TableSnapshot& orders = snapshot.tables[0];
  ASSERT_FALSE(orders.error);
  EXPECT_EQ(orders.path, (m_directory.Path() / "orders.db").string());
  EXPECT_EQ(orders.driver, "PARADOX");
  ASSERT_EQ(orders.fields.size(), 3u);
  EXPECT_EQ(orders.fields[2].Name, "Terms");

  ASSERT_EQ(orders.checks.size(), 1u);
  const FieldCheck& terms = orders.checks[0];
  EXPECT_EQ(terms.field_number, 3);
  // SetUp gives this check no minimum, and it must come back as absent, not as an empty value.
  EXPECT_FALSE(terms.minimum.has_value());
  EXPECT_EQ(terms.maximum, "Net 90");
  EXPECT_EQ(terms.default_value, "Net 30");

  ASSERT_EQ(orders.links.size(), 2u);
  const TableLink& link = orders.links[0];
  EXPECT_EQ(link.name, "OrderCustomer");
  EXPECT_EQ(link.side, rintDEPENDENT);
  EXPECT_EQ(link.update_rule, rintCASCADE);
  // Field numbers start at 1 and belong to different tables: CustNo is field 2 of orders.db and
  // field 1 of customer.db.
  EXPECT_EQ(link.fields, (std::vector<std::uint16_t>{2}));
  EXPECT_EQ(link.other_fields, (std::vector<std::uint16_t>{1}));
  EXPECT_TRUE(snapshot.masters.empty()) << "masters are read only when asked for";
}

TEST_F(DatabaseSnapshotTest, MastersAreReadOnceEachListedOrNotAndKeepTheirErrors) {
  const DatabaseSnapshot snapshot = Read({"orders.db", "customer.db"}, {.masters = true});
  // The two masters are customer.db and agents.db, both named by links of orders.db. The first is
  // also in the list of tables, which neither removes it here nor adds it twice.
  ASSERT_EQ(snapshot.masters.size(), 2u);
  const MasterSnapshot* customer = snapshot.Master("customer.db");
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->field_names, (std::vector<std::string>{"CustNo", "Company"}));
  const MasterSnapshot* agents = snapshot.Master("agents.db");
  ASSERT_NE(agents, nullptr);
  try {
    agents->ThrowIfUnread();
    ADD_FAILURE() << "a missing master keeps its error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), DBIERR_NOSUCHTABLE);
  }

  const DatabaseSnapshot unlisted_only =
      Read({"orders.db", "customer.db"}, {.masters = true, .listed_masters = false});
  EXPECT_EQ(unlisted_only.Master("customer.db"), nullptr) << "a listed master is found among the tables";
  EXPECT_NE(unlisted_only.Master("agents.db"), nullptr);
}

TEST_F(DatabaseSnapshotTest, ATableThatCannotBeReadKeepsItsErrorAndEndsTheReadingUnlessToldOtherwise) {
  testing::WriteFileBytes(m_directory.Path() / "broken.db", {1, 2, 3});
  struct Case {
    const char* name;
    SnapshotReading reading;
    std::size_t entries;
    std::size_t masters;
  };
  // The second of the three tables is the broken one. Without past_failure the snapshot ends with
  // its entry: 2 tables, and no masters, as orders.db is never reached. With it orders.db is read
  // too, giving 3 tables and the 2 masters its links name.
  const Case cases[] = {
      {"up to the failure", {.masters = true}, 2, 0},
      {"past the failure", {.masters = true, .past_failure = true}, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DatabaseSnapshot snapshot = Read({"customer.db", "broken.db", "orders.db"}, c.reading);
    ASSERT_EQ(snapshot.tables.size(), c.entries);
    EXPECT_EQ(snapshot.masters.size(), c.masters);
    // Entries keep the order of the request, so the failed table is at index 1 in both cases.
    const TableSnapshot& broken = snapshot.tables[1];
    EXPECT_EQ(broken.name, "broken.db");
    EXPECT_TRUE(broken.fields.empty());
    try {
      broken.ThrowIfUnread();
      ADD_FAILURE() << "the entry keeps the read's error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
      EXPECT_EQ(error.Context("Table"), (m_directory.Path() / "broken.db").string());
    }
  }
}

TEST_F(DatabaseSnapshotTest, AFieldNumberOutsideTheTableIsTheEngineError) {
  const DatabaseSnapshot snapshot = Read({"customer.db"});
  const TableSnapshot& customer = snapshot.tables.at(0);
  EXPECT_EQ(customer.FieldName(2), "Company");
  // The table has fields 1 and 2, so these are the nearest numbers outside the range on either
  // side.
  for (const int number : {0, 3}) {
    SCOPED_TRACE(number);
    try {
      customer.FieldName(number);
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), DBIERR_INVALIDPARAM);
      EXPECT_EQ(error.Context("Table"), customer.path);
      EXPECT_EQ(error.Detail(),
                "field number " + std::to_string(number) + " is not one of the table's 2 fields");
    }
  }
}

}  // namespace
}  // namespace orvinel::engine
