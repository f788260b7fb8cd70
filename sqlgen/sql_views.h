#pragma once

#include <set>
#include <string>
#include <vector>

#include "common/line_list.h"
#include "engine/database_snapshot.h"
#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// The SELECT of a portable saved query in the server's SQL: names quoted as FieldMask quotes them,
// texts as '...' literals with ' doubled.
std::string ViewSelectText(const std::vector<engine::SqlPiece>& select, const tSQLStrings& phrases);

// Appends, after the tables, each saved query of the snapshot: a view through the section's View
// phrase where the query is portable and reads only tables the script creates (those whose
// LeftOutKey is not in `left_out`), else a comment saying why not, with its source SQL. A section
// without View writes nothing.
void GenerateSqlViews(const engine::DatabaseSnapshot& snapshot, const std::set<std::string>& left_out,
                      const tSQLStrings& phrases, LineList& lines);

}  // namespace orvinel::sqlgen
