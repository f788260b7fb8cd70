#pragma once

#include <string>

#include "common/line_list.h"
#include "common/line_sink.h"
#include "common/tables_list.h"
#include "engine/session.h"
#include "engine/table.h"

namespace orvinel::pascalgen {

// Appends the BuildTables procedure that recreates the selected tables of the source database
// (an alias or a directory): field and index definitions, then CreateTable, per table. A table
// object of its own reads the structure. Engine errors pass to the caller; what was appended
// before stays.
void GenerateBuildTables(engine::Session& session, const std::string& source_database, const TablesList& tables,
                         LineSink& build_tables_text, const std::string& date_stamp);
void GenerateBuildTables(engine::Session& session, const std::string& source_database, const TablesList& tables,
                         LineList& build_tables_text, const std::string& date_stamp);

// BuildTables in its parts, for a caller that reads each table once for several texts: the
// opening lines, the block of one table (its heading comment, then GenerateTableCode), and the
// closing lines.
void BeginBuildTables(LineSink& lines, const std::string& date_stamp);
void AppendBuildTablesTable(engine::TTable& table, LineSink& lines);
void EndBuildTables(LineSink& lines);

// Appends the creation block of the table the object names: its field and index definitions
// read afresh from the engine, each line indented by `indent` blanks (field and index lines by
// two more).
void GenerateTableCode(engine::TTable& table, int indent, LineSink& lines);

}  // namespace orvinel::pascalgen
