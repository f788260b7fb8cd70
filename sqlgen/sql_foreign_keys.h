#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/line_list.h"
#include "engine/database_snapshot.h"
#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// Appends one "Foreign" clause, indent first and "," last, per constraint in which the table is
// the dependent side, with the master's field names from the snapshot (read with its masters). A
// table without constraints gets the server's comment line "There are no referential integrity
// checks on this table" instead. Master fields are named as engine::TargetColumnNames names them.
// A constraint whose master could not be read, or is in `left_out` (keys as LeftOutKey gives
// them), or whose master fields are not the master's primary key (the one key the script declares,
// so any other reference is refused), becomes a comment line, written before the clauses. Returns
// the number of clauses appended; the names the clauses give their constraints are appended to
// `names`. A field number outside a table raises the engine's error.
int GenerateSqlForeignKeys(const engine::DatabaseSnapshot& snapshot, const engine::TableSnapshot& table,
                           LineList& lines, const std::string& indent, const tSQLStrings& phrases,
                           std::vector<std::string>& names, const std::set<std::string>& left_out = {});

// The base names of the tables the table depends on, in the engine's order.
std::vector<std::string> MasterTableNames(const engine::TableSnapshot& table);

// The table a constraint names by the other table's path: its file name, cut before its first ".".
std::string MasterTableName(const std::string& other_table);
// The file name of that table, as the engine opens it.
std::string MasterFileName(const std::string& other_table);

}  // namespace orvinel::sqlgen
