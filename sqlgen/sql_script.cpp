#include "sqlgen/sql_script.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "common/format.h"
#include "engine/database_snapshot.h"
#include "sqlgen/column_type.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/sql_foreign_keys.h"
#include "sqlgen/sql_indexes.h"
#include "sqlgen/sql_map_file.h"

namespace orvinel::sqlgen {
namespace {

// Loads the section unless the context's last load read it, and gives its entry count. A section
// that gave nothing (no file, no such section) is looked for again, with its notice.
int LoadSection(const std::string& section_header, SqlContext& context) {
  SqlMaps& maps = context.maps;
  if (maps.TypeMap.size() < kTypeMapEntries) maps.TypeMap.resize(kTypeMapEntries);
  if (context.loaded_section != section_header || context.loaded_entries == 0) {
    context.loaded_entries = LoadSqlMaps(context.map_path, section_header, maps, context.notices);
    context.loaded_section = section_header;
  }
  return context.loaded_entries;
}

std::string HeadingLine(const std::string& table_name, const tSQLStrings& phrases) {
  return phrases.StartComment + " Code to create table " + CommentText(table_name, phrases) + "  " + phrases.EndComment;
}

// How the items of a table statement are written.
struct ItemStyle {
  std::string indent;
  int entry_count = 0;
  const SqlMaps& maps;
  const std::set<std::string>& left_out;
};

// The items between the table statement's parentheses: columns, primary key, foreign keys and
// inline checks; the last one loses its comma. The primary key leaves `key_list`.
void WriteTableItems(const engine::DatabaseSnapshot& snapshot, const engine::TableSnapshot& table,
                     const ItemStyle& style, KeyList& key_list, const CheckList& check_list, LineList& lines,
                     std::vector<std::string>& names) {
  const tSQLStrings& phrases = style.maps.SqlPhrases;
  std::optional<std::size_t> last_item_line;
  for (const auto& field : table.fields) {
    const std::string column_text = FormatPhrase(phrases.FieldMask, {field.Name});
    const std::string clause = ColumnClause(field, column_text, style.entry_count, style.maps, check_list);
    std::string line;
    line.reserve(style.indent.size() + column_text.size() + clause.size() + 1);
    line.append(style.indent).append(column_text).append(clause).push_back(',');
    lines.push_back(std::move(line));
    last_item_line = lines.size() - 1;
  }
  if (!key_list.empty() && !key_list.front().left_out &&
      key_list.front().text.find("PRIMARY") != std::string::npos) {
    lines.push_back(style.indent + key_list.front().text + ",");
    last_item_line = lines.size() - 1;
    key_list.erase(key_list.begin());
  }
  if (GenerateSqlForeignKeys(snapshot, table, lines, style.indent, phrases, names, style.left_out) > 0) {
    last_item_line = lines.size() - 1;
  }
  if (CheckPlacementOf(phrases) == CheckPlacement::in_table &&
      WriteCheckLines(check_list, style.indent, phrases, lines) > 0) {
    last_item_line = lines.size() - 1;
  }
  DropLastItemComma(lines, last_item_line);
}

}  // namespace

std::string LeftOutKey(const std::string& table_name_or_path) {
  return LowerAscii(ExtractFileName(table_name_or_path));
}

void LeftOutTableScript(const std::string& table_name, const std::string& reason, const tSQLStrings& phrases,
                        LineList& lines) {
  lines.push_back(HeadingLine(table_name, phrases));
  lines.push_back("   " + phrases.StartComment + " Table " + CommentText(table_name, phrases) +
                  " left out: " + CommentText(reason, phrases) + " " + phrases.EndComment);
  lines.push_back("");
}

std::string FindDefaultValue(const std::string& column_text, const CheckList& check_list) {
  for (const auto& entry : check_list) {
    if (entry.IsDefault && entry.ColumnText == column_text) return entry.Text;
  }
  return {};
}

std::string ColumnClause(const engine::TFieldDef& field, const std::string& column_text, int entry_count,
                         const SqlMaps& maps, const CheckList& check_list) {
  const tSQLStrings& phrases = maps.SqlPhrases;
  const std::string_view type_name = engine::FieldTypeNames[field.DataType];
  std::string text;
  const std::size_t end = std::min(static_cast<std::size_t>(std::max(entry_count, 0)), maps.TypeMap.size());
  for (std::size_t entry = 1; entry < end; ++entry) {
    const tTypeMap& type_line = maps.TypeMap[entry];
    if (type_line.TypeName != type_name) continue;
    const std::string type_text = ColumnTypeText(type_line.SqlType, field, phrases.DecimalPrecision);
    const std::string_view null_text =
        type_line.UsesNullPhrase ? (field.Required ? phrases.Required : phrases.NotRequired) : std::string_view();
    text.clear();
    text.reserve(type_text.size() + null_text.size() + 3);
    text.append(" ").append(type_text).append(" ").append(null_text).append(" ");
    const std::string value = FindDefaultValue(column_text, check_list);
    if (!value.empty()) {
      text += FormatPhrase(phrases.Default, {field.Name, FormatPhrase(type_line.DefaultFormat, {value})});
    }
  }
  return text;
}

int WriteCheckLines(const CheckList& check_list, const std::string& body_indent, const tSQLStrings& phrases,
                    LineList& lines) {
  const std::string ending = CheckPlacementOf(phrases) == CheckPlacement::separate ? phrases.EOL : ",";
  int written = 0;
  for (const auto& entry : check_list) {
    if (entry.IsDefault) continue;
    lines.push_back(body_indent + entry.Text + ending);
    ++written;
  }
  return written;
}

void DropLastItemComma(LineList& lines, std::optional<std::size_t> last_item_line) {
  if (!last_item_line || *last_item_line >= lines.size()) return;
  std::string& line = lines[*last_item_line];
  if (!line.empty()) line.pop_back();
}

void GenerateSqlScript(const engine::DatabaseSnapshot& snapshot, const engine::TableSnapshot& source_table,
                       int indent_width, LineList& lines, const std::string& section_header, SqlContext& context) {
  const int entry_count = LoadSection(section_header, context);
  const SqlMaps& maps = context.maps;
  const tSQLStrings& phrases = maps.SqlPhrases;
  const std::string base_name = ExtractBaseName(source_table.name);

  lines.push_back(HeadingLine(source_table.name, phrases));
  const std::string indent(static_cast<std::size_t>(std::max(indent_width, 0)), ' ');

  source_table.ThrowIfUnread();
  if (source_table.fields.empty()) {
    throw ETableNotWritable("Table " + source_table.name +
                            ": it has no fields, and a table needs at least one column.");
  }
  const std::vector<std::string> renamed_notes = engine::RenamedColumnNotes(source_table.fields);
  // Most tables keep their fields' names as columns: those are written from the snapshot as it is.
  std::optional<engine::TableSnapshot> renamed;
  if (!renamed_notes.empty()) renamed = engine::WithTargetColumnNames(source_table);
  const engine::TableSnapshot& table = renamed ? *renamed : source_table;
  for (const auto& note : renamed_notes) {
    lines.push_back(indent + phrases.StartComment + " " + CommentText(note, phrases) + " " + phrases.EndComment);
  }
  KeyList key_list;
  CheckList check_list;
  GenerateSqlIndexes(table, base_name, key_list, phrases);
  // The names the script gives the server, checked against what it takes.
  std::vector<std::string> names;
  names.reserve(1 + table.fields.size() + table.indexes.size() + table.links.size());
  names.push_back(base_name);
  for (const auto& field : table.fields) names.push_back(field.Name);
  for (const auto& index : table.indexes) {
    if (index.Options.Contains(engine::ixPrimary) || index.FieldNames.empty()) continue;
    if (auto name = NameMadeByPhrase(phrases.Index, {index.Name, base_name, NameList{}})) names.push_back(*name);
  }
  GenerateSqlChecks(table, check_list, maps, entry_count);

  const std::string body_indent = indent + "  ";
  lines.push_back(indent + FormatPhrase(phrases.CreateTable, {base_name}));
  WriteTableItems(snapshot, table, {body_indent, entry_count, maps, context.left_out}, key_list, check_list, lines,
                  names);
  lines.push_back(body_indent + ")" + phrases.EOL + "  " + phrases.StartComment + " end with CreateTable " +
                  phrases.EndComment);
  lines.push_back(body_indent + phrases.RunScript);
  lines.push_back("");
  for (const auto& statement : key_list) {
    if (statement.left_out) {
      lines.push_back(body_indent + statement.text);
    } else {
      lines.push_back(body_indent + statement.text + phrases.EOL);
      lines.push_back(body_indent + phrases.RunScript);
    }
    lines.push_back("");
  }
  if (CheckPlacementOf(phrases) == CheckPlacement::separate) WriteCheckLines(check_list, body_indent, phrases, lines);
  CheckNames(names, phrases, section_header.substr(1, section_header.size() - 2), table.name);
}

}  // namespace orvinel::sqlgen
