#include "sqlgen/process_sql_tables.h"

#include <cstdint>
#include <exception>
#include <map>

#include "common/spooled_lines.h"
#include "sqlgen/sql_foreign_keys.h"
#include "sqlgen/table_order.h"

namespace orvinel::sqlgen {
namespace {

constexpr int kIndentWidth = 4;

std::vector<TableDependencies> DependenciesOf(const engine::DatabaseSnapshot& snapshot) {
  std::vector<TableDependencies> dependencies;
  for (const auto& table : snapshot.tables) dependencies.push_back({table.name, MasterTableNames(table)});
  return dependencies;
}

}  // namespace

std::vector<std::string> TablesInScriptOrder(const engine::DatabaseSnapshot& snapshot) {
  return MastersBeforeDependents(DependenciesOf(snapshot));
}

void ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target, LineSink& lines,
                      SqlContext& context) {
  // Each table's script is written in list order to a spool, then the scripts are copied out
  // masters first. A script that failed is copied as far as it got, and its error stops the copy
  // there, as if the tables had been written in script order.
  struct Script {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::exception_ptr failure;
  };
  const std::string section_header = "[" + target + "]";
  SpooledLines spool;
  std::map<std::string, Script> scripts;
  LineList script;
  for (const auto& table : snapshot.tables) {
    Script& written = scripts[table.name];
    script.clear();
    try {
      GenerateSqlScript(snapshot, table, kIndentWidth, script, section_header, context);
    } catch (...) {
      written.failure = std::current_exception();
    }
    written.start = spool.End();
    spool.Add(script);
    written.end = spool.End();
  }
  for (const auto& name : TablesInScriptOrder(snapshot)) {
    const Script& written = scripts.at(name);
    spool.CopyTo(lines, written.start, written.end);
    if (written.failure) std::rethrow_exception(written.failure);
  }
}

void ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target, LineList& lines,
                      SqlContext& context) {
  LineListSink sink(lines);
  ProcessSqlTables(snapshot, target, sink, context);
}

}  // namespace orvinel::sqlgen
