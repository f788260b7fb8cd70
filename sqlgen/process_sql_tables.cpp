#include "sqlgen/process_sql_tables.h"

#include <cstdint>
#include <exception>
#include <map>

#include "common/spooled_lines.h"
#include "engine/dbi_errors.h"
#include "sqlgen/name_limit.h"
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

std::vector<LeftOutTable> ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target,
                                           LineSink& lines, SqlContext& context) {
  // Each table's script is written in list order to a spool, then the scripts are copied out
  // masters first. A table left out on the way turns the foreign keys that point to it into
  // comments, so the scripts are written again until no table is newly left out.
  struct Script {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
  };
  const std::string section_header = "[" + target + "]";
  context.left_out.clear();
  for (const auto& table : snapshot.tables) {
    if (table.error) context.left_out.insert(LeftOutKey(table.name));
  }
  LineList script;
  for (;;) {
    SpooledLines spool;
    std::map<std::string, Script> scripts;
    std::vector<LeftOutTable> left_out;
    bool newly_left_out = false;
    for (const auto& table : snapshot.tables) {
      script.clear();
      std::exception_ptr failure;
      try {
        GenerateSqlScript(snapshot, table, kIndentWidth, script, section_header, context);
      } catch (const engine::EDBEngineError&) {
        failure = std::current_exception();
      } catch (const ENameTooLong&) {
        failure = std::current_exception();
      }
      if (failure) {
        left_out.push_back({table.name, OneLineReason(failure)});
        newly_left_out = context.left_out.insert(LeftOutKey(table.name)).second || newly_left_out;
        script.clear();
        LeftOutTableScript(table.name, left_out.back().reason, context.maps.SqlPhrases, script);
      }
      Script& written = scripts[table.name];
      written.start = spool.End();
      spool.Add(script);
      written.end = spool.End();
    }
    if (newly_left_out) continue;
    for (const auto& name : TablesInScriptOrder(snapshot)) {
      const Script& written = scripts.at(name);
      spool.CopyTo(lines, written.start, written.end);
    }
    return left_out;
  }
}

std::vector<LeftOutTable> ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target,
                                           LineList& lines, SqlContext& context) {
  LineListSink sink(lines);
  return ProcessSqlTables(snapshot, target, sink, context);
}

}  // namespace orvinel::sqlgen
