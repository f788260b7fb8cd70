#pragma once

#include <string>

#include "common/line_list.h"
#include "common/line_sink.h"
#include "engine/database_snapshot.h"

namespace orvinel::pascalgen {

// Appends the BuildTables procedure that recreates the snapshot's tables: field and index
// definitions, then CreateTable, per table. A table that could not be read gets its heading
// comment and a comment with the reason.
void GenerateBuildTables(const engine::DatabaseSnapshot& snapshot, LineSink& build_tables_text,
                         const std::string& date_stamp);
void GenerateBuildTables(const engine::DatabaseSnapshot& snapshot, LineList& build_tables_text,
                         const std::string& date_stamp);

// BuildTables in its parts, for a caller that writes each table's parts of several texts in turn:
// the opening lines, the block of one table (its heading comment, then GenerateTableCode), and
// the closing lines.
void BeginBuildTables(LineSink& lines, const std::string& date_stamp);
void AppendBuildTablesTable(const engine::TableSnapshot& table, LineSink& lines);
void EndBuildTables(LineSink& lines);

// Appends the creation block of one table: its field and index definitions, each line indented
// by `indent` blanks (field and index lines by two more), its fields named as
// engine::TargetColumnNames says with a comment for each renamed one. A table that could not be
// read raises its error.
void GenerateTableCode(const engine::TableSnapshot& table, int indent, LineSink& lines);

}  // namespace orvinel::pascalgen
