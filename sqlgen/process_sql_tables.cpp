#include "sqlgen/process_sql_tables.h"

#include <cstdint>
#include <exception>
#include <map>

#include "common/spooled_lines.h"
#include "engine/dbi_errors.h"
#include "sqlgen/sql_foreign_keys.h"
#include "sqlgen/table_order.h"

namespace orvinel::sqlgen {
namespace {

constexpr int kIndentWidth = 4;

// The masters of one table. A table that cannot be read waits for nothing here: its own script
// meets the same error, after its heading line.
std::vector<std::string> MastersOf(engine::TTable& table) {
  try {
    const engine::OpenedTable open(table);
    return MasterTableNames(table);
  } catch (const engine::EDBEngineError&) {
    return {};
  }
}

}  // namespace

std::vector<std::string> TablesInScriptOrder(engine::Session& session, const std::string& database_name,
                                             const TablesList& tables) {
  engine::TTable table(session);
  table.DatabaseName = database_name;
  std::vector<TableDependencies> dependencies;
  for (const auto& name : tables.SelectedTables()) {
    table.TableName = name;
    dependencies.push_back({name, MastersOf(table)});
  }
  return MastersBeforeDependents(dependencies);
}

void ProcessSqlTables(engine::Session& session, const std::string& database_name, const TablesList& tables,
                      const std::string& target, LineSink& lines, SqlContext& context) {
  // Each table is read once: its script is written in list order to a spool, beside its masters,
  // then the scripts are copied out masters first. A script that failed is copied as far as it
  // got, and its error stops the copy there, as if the tables had been read in script order.
  struct Script {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::exception_ptr failure;
  };
  engine::TTable table(session);
  table.DatabaseName = database_name;
  const std::string section_header = "[" + target + "]";
  SpooledLines spool;
  std::vector<TableDependencies> dependencies;
  std::map<std::string, Script> scripts;
  LineList script;
  for (const auto& name : tables.SelectedTables()) {
    table.TableName = name;
    dependencies.push_back({name, MastersOf(table)});
    Script& written = scripts[name];
    script.clear();
    try {
      GenerateSqlScript(table, kIndentWidth, script, section_header, context);
    } catch (...) {
      written.failure = std::current_exception();
    }
    written.start = spool.End();
    spool.Add(script);
    written.end = spool.End();
  }
  for (const auto& name : MastersBeforeDependents(dependencies)) {
    const Script& written = scripts.at(name);
    spool.CopyTo(lines, written.start, written.end);
    if (written.failure) std::rethrow_exception(written.failure);
  }
}

void ProcessSqlTables(engine::Session& session, const std::string& database_name, const TablesList& tables,
                      const std::string& target, LineList& lines, SqlContext& context) {
  LineListSink sink(lines);
  ProcessSqlTables(session, database_name, tables, target, sink, context);
}

}  // namespace orvinel::sqlgen
