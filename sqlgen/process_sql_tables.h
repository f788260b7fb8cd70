#pragma once

#include <string>
#include <vector>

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
inline constexpr engine::SnapshotReading kScriptReading{.masters = true, .past_failure = true};

// The SQL branch of Process List: appends the script of every table of the snapshot (read as
// kScriptReading says) to `lines`, masters before their dependents, for the server
// section "[" + target + "]". Each table's script goes to `lines` once it is written whole, or up
// to the error that stops it; the scripts of the tables before stay.
void ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target, LineSink& lines,
                      SqlContext& context);
void ProcessSqlTables(const engine::DatabaseSnapshot& snapshot, const std::string& target, LineList& lines,
                      SqlContext& context);

}  // namespace orvinel::sqlgen
