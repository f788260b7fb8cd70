#pragma once

#include <string>

#include "common/line_list.h"
#include "common/line_sink.h"
#include "common/tables_list.h"
#include "engine/table.h"

namespace orvinel::report {

// Appends the fixed-column listing of one table: "Table: " line, field heading, one line per
// field, "  Indexes", one line per index, and "  Notes" with the driver's notes when it has any. The table object names the table and is closed;
// engine errors pass to the caller before anything is appended.
void ListTableStructure(engine::TTable& table, LineList& lines);

// Appends the documentation report of the selected tables: the header line with the source and
// the date stamp, the database's linked tables when it has any, then an empty line and the
// listing for each table.
// Each table's listing goes to `documentation` once it is read whole.
void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const TablesList& tables, engine::TTable& table, LineSink& documentation,
                           const std::string& date_stamp);
void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const TablesList& tables, engine::TTable& table, LineList& documentation,
                           const std::string& date_stamp);

}  // namespace orvinel::report
