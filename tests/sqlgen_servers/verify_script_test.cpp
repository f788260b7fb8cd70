// The verification script on the real servers: the kinds table loaded by the table and data scripts
// verifies OK; each change made to it afterwards, alone, gives MISMATCH naming the table and the
// column, or the missing table, and a failing exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "sqlgen/data_script.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/verify_script.h"
#include "tests/sqlgen/data_fixtures.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/kinds_structure.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::string Joined(const LineList& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The table and data scripts of the kinds table in one, and the verification script of its rows.
struct KindsScripts {
  std::string load;
  std::string verify;
};

// The scripts of one table, its structure written into `work` as a Paradox table.
KindsScripts MakeScripts(const std::string& section, const std::filesystem::path& work,
                         const std::function<void(const std::filesystem::path&)>& write_structure,
                         const std::string& table_name, engine::RecordReader& rows) {
  const auto tables = work / "tables";
  std::filesystem::create_directory(tables);
  write_structure(tables);
  RecordingNotices notices;
  KindsScripts scripts;
  scripts.load = Joined(GenerateSql(tables, ShippedMapFile(), section, notices));
  sqlgen::SqlMaps maps;
  const int entries = sqlgen::LoadSqlMaps(ShippedMapFile(), "[" + section + "]", maps, notices);
  sqlgen::DataScriptWriter writer(maps, entries, section, [&](std::string_view bytes) { scripts.load += bytes; },
                                  sqlgen::BadValues::skip);
  writer.RecordDigests();
  writer.Begin();
  writer.WriteTable(table_name, rows);
  writer.End();
  scripts.verify = Joined(sqlgen::VerifyScript(maps, section, writer.Summary()));
  return scripts;
}

KindsScripts MakeKindsScripts(const std::string& section, const std::filesystem::path& work) {
  return MakeScripts(section, work, WriteKindsStructure, "kinds.db", *KindsTable(true));
}

// Writes the load and verification scripts into `work` and runs the load on the server.
void Load(SqlServer& server, const std::filesystem::path& work, const KindsScripts& scripts) {
  WriteFile(work / "load.sql", scripts.load);
  WriteFile(work / "verify.sql", scripts.verify);
  const CommandResult loaded = server.RunScript(work / "load.sql", work);
  ASSERT_EQ(loaded.status, 0) << loaded.output;
}

// Loads the rows of a table and runs the verification, which passes and prints `expected`.
void ExpectVerified(SqlServer& server, const std::function<void(const std::filesystem::path&)>& write_structure,
                    const std::string& table_name, engine::RecordReader& rows, const std::string& expected) {
  TempDirectory work;
  Load(server, work.Path(), MakeScripts(server.Section(), work.Path(), write_structure, table_name, rows));
  if (::testing::Test::HasFatalFailure()) return;
  const CommandResult verified = server.RunMore(work.Path() / "verify.sql");
  EXPECT_EQ(verified.status, 0) << verified.output;
  EXPECT_NE(verified.output.find(expected), std::string::npos) << verified.output;
}

struct Tampering {
  const char* name;
  // The statement for each server, the names in it quoted by the server: {T} the table, {ID},
  // {Name}, ... its columns.
  std::string statement;
  const char* expected;  // in the script's output
};

std::string WithNames(const SqlServer& server, std::string statement) {
  for (const char* name : {"T", "ID", "Name", "Small", "Amount", "Born", "Picture"}) {
    const std::string mark = std::string("{") + name + "}";
    const std::string quoted = server.Quoted(std::string(name) == "T" ? "kinds" : name);
    for (auto at = statement.find(mark); at != std::string::npos; at = statement.find(mark, at + quoted.size())) {
      statement.replace(at, mark.size(), quoted);
    }
  }
  return statement;
}

// The literal of the first row's blob with its last byte changed ('\\' to ']').
std::string ChangedBlob(const std::string& section) {
  if (section == "PostgreSQL") return "'\\x0001ff7f275d'::bytea";
  return "X'0001FF7F275D'";
}

void VerifyKinds(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  const std::string commit = server.Section() == "Firebird" ? " COMMIT;" : "";
  const std::vector<Tampering> cases = {
      {"clean load", "", "OK kinds.db: 9 rows"},
      {"a row deleted", "DELETE FROM {T} WHERE {ID} = 1;", "MISMATCH kinds.db: rows 8, expected 9"},
      {"an extra row", "INSERT INTO {T} ({Name}) VALUES ('extra');", "MISMATCH kinds.db: rows 10, expected 9"},
      {"a character of a text changed", "UPDATE {T} SET {Name} = 'plaim' WHERE {ID} = 1;",
       "MISMATCH kinds.db: column Name digest"},
      {"a date moved by a day", "UPDATE {T} SET {Born} = '1999-12-30' WHERE {ID} = 1;",
       "MISMATCH kinds.db: column Born digest"},
      {"the last digit of an exact decimal", "UPDATE {T} SET {Amount} = -12345678.1235 WHERE {ID} = 1;",
       "MISMATCH kinds.db: column Amount digest"},
      {"a byte of a blob", "UPDATE {T} SET {Picture} = " + ChangedBlob(server.Section()) + " WHERE {ID} = 1;",
       "MISMATCH kinds.db: column Picture digest"},
      {"a value set to NULL", "UPDATE {T} SET {Small} = NULL WHERE {ID} = 1;",
       "MISMATCH kinds.db: column Small values 6, expected 7"},
      {"the table missing", "DROP TABLE {T};", "Table kinds.db is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(server.Section()) + ": " + c.name);
    TempDirectory work;
    Load(server, work.Path(), MakeKindsScripts(server.Section(), work.Path()));
    if (::testing::Test::HasFatalFailure()) return;
    if (!c.statement.empty()) {
      WriteFile(work.Path() / "tamper.sql", WithNames(server, c.statement) + commit + "\r\n");
      const CommandResult tampered = server.RunMore(work.Path() / "tamper.sql");
      ASSERT_EQ(tampered.status, 0) << tampered.output;
    }
    const CommandResult verified = server.RunMore(work.Path() / "verify.sql");
    EXPECT_NE(verified.output.find(c.expected), std::string::npos) << verified.output;
    if (c.statement.empty()) {
      EXPECT_EQ(verified.status, 0) << verified.output;
    } else {
      EXPECT_NE(verified.status, 0) << verified.output;
    }
  }
}

// Dates and times at the ends of what each server holds (those it cannot hold are set aside): the
// canonical texts the server makes of them are the ones the figures were recorded from.
void VerifyDates(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  const auto write_structure = [](const std::filesystem::path& directory) {
    ParadoxTableFixture table;
    table.file_name = "dates.db";
    table.fields = {{"Day", 'D'}, {"Stamp", '@'}, {"At", 'T'}};
    WriteParadoxTable(directory, table);
  };
  FakeRecordReader rows({FieldOf("Day", engine::ftDate), FieldOf("Stamp", engine::ftDateTime),
                         FieldOf("At", engine::ftTime)},
                        {{{Date(-44, 3, 15), Timestamp(-44, 3, 15, 12, 0, 0, 500), Time(0, 0, 0, 1)}},
                         {{Date(1, 1, 1), Timestamp(1, 1, 1, 0, 0, 0, 0), Time(23, 59, 59, 999)}},
                         {{Date(999, 12, 31), Timestamp(999, 12, 31, 23, 59, 59, 999), Time(12, 0, 0, 0)}},
                         {{Date(1000, 1, 1), Date(2024, 2, 29), Time(1, 2, 3, 40)}},
                         {{Date(9999, 12, 31), Timestamp(9999, 12, 31, 23, 59, 59, 999), Null()}}});
  ExpectVerified(server, write_structure, "dates.db", rows, "OK dates.db: ");
}

// Numbers at the ends of their columns and exact decimals with zeros to drop, as each server
// holds them.
void VerifyNumbers(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  const auto write_structure = [](const std::filesystem::path& directory) {
    ParadoxTableFixture table;
    table.file_name = "numbers.db";
    table.fields = {{"Small", 'S'}, {"Long", 'I'}, {"Money", '$'}, {"Ratio", 'N'}, {"Amount", '#', 4}};
    WriteParadoxTable(directory, table);
  };
  FakeRecordReader rows({FieldOf("Small", engine::ftSmallint), FieldOf("Long", engine::ftInteger),
                         FieldOf("Money", engine::ftCurrency), FieldOf("Ratio", engine::ftFloat),
                         FieldOf("Amount", engine::ftBCD, 4, 12)},
                        {{{Integer(-32768), Integer(-2147483648), Number(0.1), Number(-0.0), Decimal("-0.0000")}},
                         {{Integer(32767), Integer(2147483647), Number(-1234.5), Number(1e300), Decimal("99999999.9999")}},
                         {{Integer(0), Integer(0), Number(0), Number(1e-300), Decimal("100")}},
                         {{Integer(7), Integer(-7), Number(134.85000000000002), Number(-7.25), Decimal("0.5000")}},
                         {{Null(), Null(), Null(), Null(), Null()}}});
  ExpectVerified(server, write_structure, "numbers.db", rows, "OK numbers.db: 5 rows");
}

TEST(VerifyScript, NumbersOnSQLite) { VerifyNumbers(*MakeSqliteServer()); }
TEST(VerifyScript, NumbersOnPostgreSQL) { VerifyNumbers(*MakePostgresqlServer()); }
TEST(VerifyScript, NumbersOnMariaDB) { VerifyNumbers(*MakeMariadbServer()); }
TEST(VerifyScript, NumbersOnFirebird) { VerifyNumbers(*MakeFirebirdServer()); }

TEST(VerifyScript, DatesOnSQLite) { VerifyDates(*MakeSqliteServer()); }
TEST(VerifyScript, DatesOnPostgreSQL) { VerifyDates(*MakePostgresqlServer()); }
TEST(VerifyScript, DatesOnMariaDB) { VerifyDates(*MakeMariadbServer()); }
TEST(VerifyScript, DatesOnFirebird) { VerifyDates(*MakeFirebirdServer()); }

TEST(VerifyScript, SQLite) { VerifyKinds(*MakeSqliteServer()); }
TEST(VerifyScript, PostgreSQL) { VerifyKinds(*MakePostgresqlServer()); }
TEST(VerifyScript, MariaDB) { VerifyKinds(*MakeMariadbServer()); }
TEST(VerifyScript, Firebird) { VerifyKinds(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
