#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/base_name.h"
#include "common/format.h"
#include "engine/dbi.h"
#include "engine/drivers.h"
#include "engine/list_cursor.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/database_snapshot.h"
#include "shell/command_line.h"
#include "sqlgen/index_expression.h"
#include "sqlgen/sql_foreign_keys.h"
#include "sqlgen/sql_map_file.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/source_folders.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// Only the exact value "true" counts; with CI unset or set to "1", an unavailable server is
// skipped instead of failing the test.
bool InContinuousIntegration() {
  const char* value = std::getenv("CI");
  return value != nullptr && std::string_view(value) == "true";
}

// The names A and B give "A|B", and an empty list gives an empty string, which is how a table
// without a primary key is recorded.
std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : "|") + name;
  return joined;
}

// The descriptors number fields from 1 while Fields counts from 0, hence the subtraction: number 3
// reads Fields[2].
std::vector<std::string> FieldNames(const engine::TTable& table, const std::uint16_t* numbers, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(table.Fields[numbers[i] - 1].FieldName);
  return names;
}

// The column type the map declares for a field, as the script writes it: a precision past the
// section's DecimalPrecision is cut to it.
std::string DeclaredType(const sqlgen::tTypeMap& type_line, const engine::TFieldDef& field,
                         std::size_t precision_limit) {
  const auto first = type_line.SqlType.find("%d");
  if (first == std::string::npos) return type_line.SqlType;
  if (type_line.SqlType.find("%d", first + 2) == std::string::npos) {
    return Format(type_line.SqlType, {std::int64_t{field.Size}});
  }
  std::int64_t precision = field.DataType == engine::ftBCD ? field.Precision : field.Size;
  std::int64_t scale = field.DataType == engine::ftBCD ? field.Size : 0;
  if (precision_limit > 0 && precision > static_cast<std::int64_t>(precision_limit)) {
    precision = static_cast<std::int64_t>(precision_limit);
    scale = std::min(scale, precision);
  }
  return Format(type_line.SqlType, {precision, scale});
}

bool IsText(const engine::TFieldDef* field) {
  return field != nullptr && (field->DataType == engine::ftString || field->DataType == engine::ftFixedChar ||
                              field->DataType == engine::ftWideString || field->DataType == engine::ftMemo);
}

// How the catalog shows a secondary index of the source (IndexText): unique where the source
// refuses duplicate keys, descending and case-insensitive as the source; except where the server
// cannot hold that: a text key that tells case apart on a server whose text ignores it is not
// unique there, and its text columns fold case whatever the index says; a server that folds fewer
// columns keeps their case. A key expression is an expression where the shipped section
// translates it and the server indexes expressions; otherwise the index is not there.
std::optional<std::string> ExpectedIndex(const engine::TIndexDef& index, const std::vector<engine::TFieldDef>& fields,
                                         const sqlgen::tSQLStrings& phrases, const SqlServer& server) {
  const bool descending = index.Options.Contains(engine::ixDescending);
  const bool case_insensitive = index.Options.Contains(engine::ixCaseInsensitive);
  if (index.FieldNames.empty()) {
    if (!server.IndexesExpressions() || !sqlgen::ServerKeyExpression(index.Expression, fields, phrases)) {
      return std::nullopt;
    }
    return IndexText(index.RefusesDuplicates(), {IndexKeyPart("(expression)", false, descending)});
  }
  const auto field_named = [&](const std::string& name) -> const engine::TFieldDef* {
    for (const auto& field : fields) {
      if (field.Name == name) return &field;
    }
    return nullptr;
  };
  const bool any_text = std::any_of(index.FieldNames.begin(), index.FieldNames.end(),
                                    [&](const std::string& name) { return IsText(field_named(name)); });
  const bool folded = server.TextIgnoresCase() || (case_insensitive && index.FieldNames.size() <= server.FoldedKeyColumns());
  std::vector<std::string> parts;
  for (const auto& name : index.FieldNames) parts.push_back(IndexKeyPart(name, folded && IsText(field_named(name)), descending));
  const bool case_blind = server.TextIgnoresCase() && !case_insensitive && any_text;
  return IndexText(index.RefusesDuplicates() && !case_blind, parts);
}

// What the server's catalog must hold after the script: read from the source tables through the
// engine and from the server's section of the shipped map file.
Catalog ExpectedCatalog(const std::filesystem::path& folder, const SqlServer& server) {
  RecordingNotices notices;
  sqlgen::SqlMaps maps;
  const int entry_count = sqlgen::LoadSqlMaps(ShippedMapFile(), "[" + server.Section() + "]", maps, notices);
  engine::Session session(folder / "no-aliases.conf");
  engine::TTable table(session);
  engine::TTable master(session);
  table.DatabaseName = DatabaseName(folder);
  master.DatabaseName = table.DatabaseName;
  Catalog catalog;
  for (const auto& name : SourceTables(folder).items) {
    table.TableName = name;
    table.Open();
    table.FieldDefs.Update();
    table.IndexDefs.Update();
    const std::string base_name = ExtractBaseName(name);
    TableFacts& facts = catalog[base_name];

    const std::vector<engine::TFieldDef> fields(table.FieldDefs.begin(), table.FieldDefs.end());
    std::vector<std::string> key;
    for (const auto& index : table.IndexDefs) {
      if (index.Options.Contains(engine::ixPrimary)) {
        key = SplitAt(index.Fields, ';');
      } else if (auto text = ExpectedIndex(index, fields, maps.SqlPhrases, server)) {
        facts.indexes[base_name + "_" + index.Name] = *text;
      }
    }
    facts.primary_key = Joined(key);

    std::map<int, std::string> defaults;
    engine::ListCursor checks;
    engine::Check(engine::DbiOpenVchkList(table.DBHandle(), name.c_str(), nullptr, checks.Handle()));
    engine::VCHKDesc check;
    while (engine::DbiGetNextRecord(checks.Handle(), engine::dbiNOLOCK, &check, nullptr) == engine::DBIERR_NONE) {
      if (check.bHasDefVal) defaults[check.iFldNum] = engine::FieldValueToText(check.aDefVal);
      if (check.bHasMinVal || check.bHasMaxVal) ++facts.checks;
    }

    const std::vector<std::string> column_names = engine::TargetColumnNames(fields);
    for (const auto& field : fields) {
      const sqlgen::tTypeMap* type_line = sqlgen::FindTypeLine(maps, entry_count, field.DataType);
      if (type_line == nullptr) {
        ADD_FAILURE() << server.Section() << " has no type line for " << engine::FieldTypeNames[field.DataType];
        continue;
      }
      const bool in_key = std::find(key.begin(), key.end(), field.Name) != key.end();
      const bool not_null =
          field.Required || (server.KeyColumnsNotNull() && (in_key || field.DataType == engine::ftAutoInc));
      const bool has_default = defaults.count(field.FieldNo) != 0 && !type_line->DefaultFormat.empty();
      facts.columns.push_back({column_names[&field - fields.data()],
                               server.CatalogType(DeclaredType(*type_line, field, maps.SqlPhrases.DecimalPrecision)),
                               not_null,
                               has_default ? CanonicalValue(defaults[field.FieldNo]) : std::string()});
    }

    engine::CURProps properties;
    engine::Check(engine::DbiGetCursorProps(table.Handle(), properties));
    if (properties.iRefIntChecks > 0) {
      engine::ListCursor constraints;
      engine::Check(engine::DbiOpenRintList(table.DBHandle(), name.c_str(), nullptr, constraints.Handle()));
      engine::RINTDesc constraint;
      while (engine::DbiGetNextRecord(constraints.Handle(), engine::dbiNOLOCK, &constraint, nullptr) ==
             engine::DBIERR_NONE) {
        if (constraint.eType == engine::rintMASTER) continue;
        master.TableName = sqlgen::MasterFileName(engine::FixedText(constraint.szTblName));
        master.Open();
        facts.foreign_keys.push_back(
            {Joined(FieldNames(table, constraint.aiThisTabFld, constraint.iFldCount)), sqlgen::MasterTableName(engine::FixedText(constraint.szTblName)),
             Joined(FieldNames(master, constraint.aiOthTabFld, constraint.iFldCount)),
             constraint.eModOp == engine::rintCASCADE ? "CASCADE" : server.RestrictRule(),
             constraint.eDelOp == engine::rintCASCADE ? "CASCADE" : server.RestrictRule()});
        master.Close();
      }
    }
    std::sort(facts.foreign_keys.begin(), facts.foreign_keys.end());
    table.Close();
  }
  return catalog;
}

// The catalog without the indexes a server adds of its own (for keys), which the script did not write.
Catalog WithoutImplicitIndexes(Catalog actual, const Catalog& expected) {
  for (auto& [name, facts] : actual) {
    const auto wanted = expected.find(name);
    // Indexes are matched by name alone. One with an expected name but other fields stays in and
    // shows as a difference, as does an expected index the server lacks.
    std::erase_if(facts.indexes, [&](const auto& index) {
      return wanted == expected.end() || wanted->second.indexes.count(index.first) == 0;
    });
    std::sort(facts.foreign_keys.begin(), facts.foreign_keys.end());
  }
  return actual;
}

// Reports each fact the catalog lacks and each it holds beyond what is expected.
void ExpectSameFacts(const LineList& actual, const LineList& expected) {
  if (actual == expected) return;
  std::string report;
  // A line starting with "table " heads the facts after it; it is remembered so that a reported
  // column or key can be traced to its table.
  std::string table;
  for (const auto& line : expected) {
    if (line.starts_with("table ")) table = line;
    if (std::find(actual.begin(), actual.end(), line) == actual.end()) report += "\n  missing: " + table + ": " + line;
  }
  for (const auto& line : actual) {
    if (line.starts_with("table ")) table = line;
    if (std::find(expected.begin(), expected.end(), line) == expected.end()) {
      report += "\n  unexpected: " + table + ": " + line;
    }
  }
  // The report stays empty when each line of one list also occurs somewhere in the other, as when
  // the same facts come in another order.
  ADD_FAILURE() << "the catalog differs from the source" << (report.empty() ? " in the order of its facts" : report);
}

void RoundTrip(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) {
    if (InContinuousIntegration()) FAIL() << server.Section() << ": " << reason;
    GTEST_SKIP() << server.Section() << ": " << reason;
  }
  TempDirectory shop;
  WriteSqlShopDatabase(shop.Path());
  for (const auto& [label, folder] : SourceFolders(shop.Path())) {
    SCOPED_TRACE(label);
    // The script keeps the source's names: a table with a name the server cannot hold is left out.
    const bool names_too_long = engine::IsOneFileDatabase(folder) && LongestName(folder) > server.MaxNameLength();
    TempDirectory work;
    const auto script = work.Path() / "script.sql";
    // As a user runs it: the unattended run with the shipped map in the start-up directory.
    engine::Session session(work.Path() / "no-aliases.conf");
    RecordingNotices notices;
    shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
    shell::ApplyParameters(workspace, {"DBPATH=" + DatabaseName(folder), "TARGET=" + server.Section(),
                                       "PROCFILE=" + script.string()});
    shell::RunUnattended(workspace);
    Catalog expected = ExpectedCatalog(folder, server);
    if (names_too_long) {
      ASSERT_FALSE(workspace.outcome.Complete());
      for (const auto& sentence : workspace.outcome.LeftOut()) {
        ASSERT_TRUE(sentence.starts_with("Table ")) << sentence;
        expected.erase(ExtractBaseName(sentence.substr(6, sentence.find(" is left out: ") - 6)));
      }
      // The tables left out are told; nothing else is.
      const auto& left_out = workspace.outcome.LeftOut();
      std::erase_if(notices.shown, [&](const std::string& text) {
        return std::find(left_out.begin(), left_out.end(), text) != left_out.end();
      });
    }
    ASSERT_TRUE(notices.shown.empty()) << notices.shown.front();

    const CommandResult run = server.RunScript(script, work.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectSameFacts(Describe(WithoutImplicitIndexes(server.ReadCatalog(), expected)), Describe(expected));
  }
}

// Tables that other tools wrote may hold two fields of one name: the later one gets a column of its
// own, and every server takes the folder's script. A table without fields is left out.
void SharedFieldNamesRoundTrip(SqlServer& server) {
  const auto folder = RealWorldDirectory("dbase") / "ruby-dbf";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << folder << " is not there";
  if (const std::string reason = server.Unavailable(); !reason.empty()) {
    if (InContinuousIntegration()) FAIL() << server.Section() << ": " << reason;
    GTEST_SKIP() << server.Section() << ": " << reason;
  }
  TempDirectory work;
  const auto script = work.Path() / "script.sql";
  engine::Session session(work.Path() / "no-aliases.conf");
  RecordingNotices notices;  // the folder's missing production indexes are told; they do not matter here
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  shell::ApplyParameters(
      workspace, {"DBPATH=" + DatabaseName(folder), "TARGET=" + server.Section(), "PROCFILE=" + script.string()});
  shell::RunUnattended(workspace);
  ASSERT_EQ(workspace.outcome.LeftOut().size(), 1u);
  EXPECT_EQ(workspace.outcome.LeftOut()[0],
            "Table polygon.dbf is left out: it has no fields, and a table needs at least one column.");

  const CommandResult run = server.RunScript(script, work.Path());
  ASSERT_EQ(run.status, 0) << run.output;
  const Catalog actual = server.ReadCatalog();
  Catalog expected = ExpectedCatalog(folder, server);
  expected.erase("polygon");
  ExpectSameFacts(Describe(WithoutImplicitIndexes(actual, expected)), Describe(expected));
  std::vector<std::string> point_columns;
  for (const auto& [table, facts] : actual) {
    for (const auto& column : facts.columns) {
      if (column.name.starts_with("Point_ID") || column.name.starts_with("point_id"))
        point_columns.push_back(column.name);
    }
  }
  EXPECT_EQ(point_columns.size(), 2u);
}

TEST(SharedFieldNames, SQLite) { SharedFieldNamesRoundTrip(*MakeSqliteServer()); }
TEST(SharedFieldNames, PostgreSQL) { SharedFieldNamesRoundTrip(*MakePostgresqlServer()); }
TEST(SharedFieldNames, MariaDB) { SharedFieldNamesRoundTrip(*MakeMariadbServer()); }
TEST(SharedFieldNames, Firebird) { SharedFieldNamesRoundTrip(*MakeFirebirdServer()); }

// The server object is a temporary that lives until the end of the full expression, so it outlasts
// the whole of RoundTrip.
TEST(ServerRoundTrip, SQLite) { RoundTrip(*MakeSqliteServer()); }
TEST(ServerRoundTrip, PostgreSQL) { RoundTrip(*MakePostgresqlServer()); }
TEST(ServerRoundTrip, MariaDB) { RoundTrip(*MakeMariadbServer()); }
TEST(ServerRoundTrip, Firebird) { RoundTrip(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
