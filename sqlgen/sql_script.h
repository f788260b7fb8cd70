#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "common/line_list.h"
#include "common/notices.h"
#include "engine/database_snapshot.h"
#include "sqlgen/sql_checks.h"
#include "sqlgen/sql_maps.h"

namespace orvinel::sqlgen {

// What the SQL script of a table needs besides the table: the map file, where its notices go, and
// the phrases and types kept from load to load.
struct SqlContext {
  std::filesystem::path map_path;
  Notices& notices;
  SqlMaps& maps;
  // The section last loaded into `maps` and its entry count: the tables of one run read the file once.
  std::string loaded_section = {};
  int loaded_entries = 0;
  // The tables the script leaves out, by the file name a link gives them (see LeftOutKey): the
  // foreign keys that point to them become comments.
  std::set<std::string> left_out = {};
};

// How SqlContext::left_out knows a table, from its listed name or a link's path.
std::string LeftOutKey(const std::string& table_name_or_path);

// Appends the script of one table of the snapshot (read with its masters): the heading comment,
// the table statement with its columns, primary key, foreign keys and inline checks, then its
// other index statements and split checks. Loads the section `section_header` first, unless the
// context's last load read it. A table that could not be read raises its error after the heading,
// a table without fields ETableNotWritable;
// engine and format errors on the way stop it too; what was appended before stays. Columns are
// named as engine::TargetColumnNames says, with a comment for each renamed one.
void GenerateSqlScript(const engine::DatabaseSnapshot& snapshot, const engine::TableSnapshot& table, int indent_width,
                       LineList& lines, const std::string& section_header, SqlContext& context);

// The heading comment of a table that the script leaves out, then a comment with the reason.
void LeftOutTableScript(const std::string& table_name, const std::string& reason, const tSQLStrings& phrases,
                        LineList& lines);

// Type, null phrase and default of one column, whose column text (the field name as "FieldMask"
// writes it) is `column_text`: " type null default", or empty when no type line maps the field's type.
std::string ColumnClause(const engine::TFieldDef& field, const std::string& column_text, int entry_count,
                         const SqlMaps& maps, const CheckList& check_list);

// The default value of the column with exactly this column text; empty when it has none.
std::string FindDefaultValue(const std::string& column_text, const CheckList& check_list);

// Appends the check entries (not the defaults) as lines: ending with "," inside the table
// statement ("CheckSplit" "FALSE"), with the "EOL" phrase as statements of their own ("TRUE").
// Returns the number of lines appended.
int WriteCheckLines(const CheckList& check_list, const std::string& body_indent, const tSQLStrings& phrases,
                    LineList& lines);

// The last item line of the table statement loses its closing comma.
void DropLastItemComma(LineList& lines, std::optional<std::size_t> last_item_line);

}  // namespace orvinel::sqlgen
