#include "sqlgen/process_sql_tables.h"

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
  engine::TTable table(session);
  table.DatabaseName = database_name;
  const std::string section_header = "[" + target + "]";
  LineList script;
  for (const auto& name : TablesInScriptOrder(session, database_name, tables)) {
    table.TableName = name;
    script.clear();
    try {
      GenerateSqlScript(table, kIndentWidth, script, section_header, context);
    } catch (...) {
      lines.Add(script);
      throw;
    }
    lines.Add(script);
  }
}

void ProcessSqlTables(engine::Session& session, const std::string& database_name, const TablesList& tables,
                      const std::string& target, LineList& lines, SqlContext& context) {
  LineListSink sink(lines);
  ProcessSqlTables(session, database_name, tables, target, sink, context);
}

}  // namespace orvinel::sqlgen
