#include "sqlgen/process_sql_tables.h"

#include <cstdint>
#include <exception>
#include <map>

#include "common/spooled_lines.h"
#include "engine/dbi_errors.h"
#include "sqlgen/sql_foreign_keys.h"
#include "sqlgen/sql_views.h"
#include "sqlgen/table_not_writable.h"
#include "sqlgen/table_order.h"

namespace orvinel::sqlgen {
namespace {

constexpr int kIndentWidth = 4;

std::vector<TableDependencies> DependenciesOf(const engine::DatabaseSnapshot& snapshot) {
  std::vector<TableDependencies> dependencies;
  for (const auto& table : snapshot.tables) dependencies.push_back({table.name, MasterTableNames(table)});
  return dependencies;
}

// The failure's message on one line, without the table's name in front where the message starts
// with it: the comment names the table already.
std::string ReasonLeftOut(const std::string& table_name, const std::exception_ptr& failure) {
  const std::string reason = OneLineReason(failure);
  const std::string named = "Table " + table_name + ": ";
  return reason.starts_with(named) ? reason.substr(named.size()) : reason;
}

}  // namespace

std::vector<std::string> TablesInScriptOrder(const engine::DatabaseSnapshot& snapshot) {
  return MastersBeforeDependents(DependenciesOf(snapshot));
}

std::vector<LeftOutTable> ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target,
                                           LineSink& lines, SqlContext& context) {
  // Each table's script is written in list order to a spool, then the scripts are copied out
  // masters first. A table left out on the way turns the foreign keys that point to it into
  // comments, so the scripts are written again until no table is newly left out. A script that
  // failed otherwise is copied as far as it got, and its error stops the copy there, as if the
  // tables had been written in script order.
  struct Script {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::exception_ptr failure;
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
    bool stopped = false;
    for (const auto& table : snapshot.tables) {
      Script& written = scripts[table.name];
      script.clear();
      std::exception_ptr cannot_write;
      try {
        GenerateSqlScript(snapshot, table, kIndentWidth, script, section_header, context);
      } catch (const engine::EDBEngineError&) {
        cannot_write = std::current_exception();
      } catch (const ETableNotWritable&) {
        cannot_write = std::current_exception();
      } catch (...) {
        written.failure = std::current_exception();
        stopped = true;
      }
      if (cannot_write) {
        left_out.push_back({table.name, ReasonLeftOut(table.name, cannot_write)});
        newly_left_out = context.left_out.insert(LeftOutKey(table.name)).second || newly_left_out;
        script.clear();
        LeftOutTableScript(table.name, left_out.back().reason, context.maps.SqlPhrases, script);
      }
      written.start = spool.End();
      spool.Add(script);
      written.end = spool.End();
    }
    if (newly_left_out && !stopped) continue;
    for (const auto& name : TablesInScriptOrder(snapshot)) {
      const Script& written = scripts.at(name);
      spool.CopyTo(lines, written.start, written.end);
      if (written.failure) std::rethrow_exception(written.failure);
    }
    script.clear();
    GenerateSqlViews(snapshot, context.left_out, context.maps.SqlPhrases, script);
    lines.Add(script);
    return left_out;
  }
}

std::vector<LeftOutTable> ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target,
                                           LineList& lines, SqlContext& context) {
  LineListSink sink(lines);
  return ProcessSqlTables(snapshot, target, sink, context);
}

}  // namespace orvinel::sqlgen
