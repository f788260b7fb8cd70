#pragma once

#include <string>
#include <vector>

#include "common/left_out_table.h"
#include "common/line_list.h"
#include "common/line_sink.h"
#include "engine/database_snapshot.h"
#include "sqlgen/sql_script.h"

namespace orvinel::sqlgen {

// The snapshot's table names, masters before their dependents. A table that could not be read
// waits for no master.
std::vector<std::string> TablesInScriptOrder(const engine::DatabaseSnapshot& snapshot);

// How the table script's snapshot is read: every table, even after one that cannot be read (its
// script meets the error in script order), and the masters the links point to.
inline constexpr engine::SnapshotReading kScriptReading{.masters = true, .past_failure = true, .views = true};

// The SQL branch of Process List: appends the script of every table of the snapshot (read as
// kScriptReading says) to `lines`, masters before their dependents, for the server section
// "[" + target + "]". A table that could not be read, or whose script meets an engine error or
// ETableNotWritable (a name over the section's NameLimit, no fields), is left out: its heading and
// a comment with the reason stand in its place, the foreign keys that point to it become comments,
// and the other tables are written. Returns the tables left out, in the snapshot's order;
// `context.left_out` holds them afterwards. Other errors (the map file, a phrase) stop the script
// at that table, the scripts before it written.
std::vector<LeftOutTable> ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target,
                                           LineSink& lines, SqlContext& context);
std::vector<LeftOutTable> ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target,
                                           LineList& lines, SqlContext& context);

}  // namespace orvinel::sqlgen
