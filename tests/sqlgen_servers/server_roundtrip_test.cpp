#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "common/base_name.h"
#include "common/format.h"
#include "engine/dbi.h"
#include "engine/drivers.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/list_cursor.h"
#include "shell/command_line.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/sql_foreign_keys.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/source_folders.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

bool InContinuousIntegration() {
  const char* value = std::getenv("CI");
  return value != nullptr && std::string_view(value) == "true";
}

std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const auto& name : names) joined += (joined.empty() ? "" : "|") + name;
  return joined;
}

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

    std::vector<std::string> key;
    for (const auto& index : table.IndexDefs) {
      if (index.Options.Contains(engine::ixPrimary)) {
        key = SplitAt(index.Fields, ';');
      } else if (!index.Fields.empty()) {  // an index on an expression is left out of the script
        facts.indexes[base_name + "_" + index.Name] = Joined(SplitAt(index.Fields, ';'));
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

    for (const auto& field : table.FieldDefs) {
      const sqlgen::tTypeMap* type_line = sqlgen::FindTypeLine(maps, entry_count, field.DataType);
      if (type_line == nullptr) {
        ADD_FAILURE() << server.Section() << " has no type line for " << engine::FieldTypeNames[field.DataType];
        continue;
      }
      const bool in_key = std::find(key.begin(), key.end(), field.Name) != key.end();
      const bool not_null =
          field.Required || (server.KeyColumnsNotNull() && (in_key || field.DataType == engine::ftAutoInc));
      const bool has_default = defaults.count(field.FieldNo) != 0 && !type_line->DefaultFormat.empty();
      facts.columns.push_back({field.Name, server.CatalogType(DeclaredType(*type_line, field, maps.SqlPhrases.DecimalPrecision)), not_null,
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
    if (engine::IsOneFileDatabase(folder) && LongestName(folder) > server.MaxNameLength()) {
      // The script keeps the source's names; a server that cannot hold them cannot load it.
      std::cout << "[   NOTE   ] " << server.Section() << ": " << label << " has names longer than "
                << server.MaxNameLength() << " bytes; not loaded\n";
      continue;
    }
    TempDirectory work;
    const auto script = work.Path() / "script.sql";
    // As a user runs it: the unattended run with the shipped map in the start-up directory.
    engine::Session session(work.Path() / "no-aliases.conf");
    RecordingNotices notices;
    shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
    shell::ApplyParameters(workspace, {"DBPATH=" + DatabaseName(folder), "TARGET=" + server.Section(),
                                       "PROCFILE=" + script.string()});
    shell::RunUnattended(workspace);
    ASSERT_TRUE(notices.shown.empty());

    const CommandResult run = server.RunScript(script, work.Path());
    ASSERT_EQ(run.status, 0) << run.output;
    const Catalog expected = ExpectedCatalog(folder, server);
    ExpectSameFacts(Describe(WithoutImplicitIndexes(server.ReadCatalog(), expected)), Describe(expected));
  }
}

TEST(ServerRoundTrip, SQLite) { RoundTrip(*MakeSqliteServer()); }
TEST(ServerRoundTrip, PostgreSQL) { RoundTrip(*MakePostgresqlServer()); }
TEST(ServerRoundTrip, MariaDB) { RoundTrip(*MakeMariadbServer()); }
TEST(ServerRoundTrip, Firebird) { RoundTrip(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
