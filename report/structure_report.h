#pragma once

#include <string>

#include "common/line_list.h"
#include "common/line_sink.h"
#include "engine/database_snapshot.h"

namespace orvinel::report {

// Appends the fixed-column listing of one table: "Table: " line, field heading, one line per
// field, "  Indexes", one line per index, and "  Notes" with the driver's notes when it has any.
// A table that could not be read raises its error before anything is appended.
void ListTableStructure(const engine::TableSnapshot& table, LineList& lines);

// Appends the documentation report of the snapshot's tables: the header line with the source and
// the date stamp, the database's linked tables when it has any, then an empty line and the
// listing for each table. Each table's listing goes to `documentation` once it is whole; a table
// that could not be read raises its error after its empty line.
void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const engine::DatabaseSnapshot& snapshot, LineSink& documentation,
                           const std::string& date_stamp);
void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const engine::DatabaseSnapshot& snapshot, LineList& documentation,
                           const std::string& date_stamp);

}  // namespace orvinel::report
