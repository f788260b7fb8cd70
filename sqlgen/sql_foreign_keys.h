#pragma once

#include <string>
#include <vector>

#include "common/line_list.h"
#include "engine/table.h"
#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// Appends one "Foreign" clause, indent first and "," last, per constraint in which the open table
// is the dependent side, opening `master` on each master table for its field names. A table
// without constraints gets the server's comment line "There are no referential integrity checks on
// this table" instead. Returns the number of clauses appended; the names the clauses give their
// constraints are appended to `names`. Engine errors pass to the caller.
int GenerateSqlForeignKeys(engine::TTable& table, engine::TTable& master, LineList& lines, const std::string& indent,
                           const tSQLStrings& phrases, std::vector<std::string>& names);

// The base names of the tables the open table depends on, in the engine's order.
std::vector<std::string> MasterTableNames(engine::TTable& table);

// The table a constraint names: the file name of its path, cut before its first ".".
std::string MasterTableName(const engine::RINTDesc& constraint);
// The file name of that table, as the engine opens it.
std::string MasterFileName(const engine::RINTDesc& constraint);

}  // namespace orvinel::sqlgen
