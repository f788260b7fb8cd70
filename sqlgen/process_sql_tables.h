#pragma once

#include <string>

#include "common/line_list.h"
#include "common/line_sink.h"
#include "common/tables_list.h"
#include "engine/session.h"
#include "sqlgen/sql_script.h"

namespace orvinel::sqlgen {

// The SQL branch of Process List: appends the script of every selected table of the database to
// `lines`, masters before their dependents, for the server section "[" + target + "]". Errors
// stop it; the scripts of the tables before stay.
// The selected tables (all when none is selected), masters before their dependents.
std::vector<std::string> TablesInScriptOrder(engine::Session& session, const std::string& database_name,
                                             const TablesList& tables);

// Each table's script goes to `lines` once it is written whole, or up to the error that stops it.
void ProcessSqlTables(engine::Session& session, const std::string& database_name, const TablesList& tables,
                      const std::string& target, LineSink& lines, SqlContext& context);
void ProcessSqlTables(engine::Session& session, const std::string& database_name, const TablesList& tables,
                      const std::string& target, LineList& lines, SqlContext& context);

}  // namespace orvinel::sqlgen
