#include "pascalgen/build_tables.h"

#include <algorithm>
#include <array>

#include "common/left_out_table.h"
#include "engine/database_snapshot.h"
#include "pascalgen/pascal_text.h"

namespace orvinel::pascalgen {
namespace {

// Identifiers of the class library the generated code is compiled against, by ordinal.
constexpr std::array<const char*, 5> kTableTypeNames = {"ttDefault", "ttParadox", "ttDBase", "ttASCII", "ttFoxPro"};

constexpr std::array<const char*, engine::kFieldTypeCount> kFieldTypeNames = {
    "ftUnknown",   "ftString",     "ftSmallint", "ftInteger",    "ftWord",      "ftBoolean",  "ftFloat",
    "ftCurrency",  "ftBCD",        "ftDate",     "ftTime",       "ftDateTime",  "ftBytes",    "ftVarBytes",
    "ftAutoInc",   "ftBlob",       "ftMemo",     "ftGraphic",    "ftFmtMemo",   "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor",   "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",      "ftArray",
    "ftReference", "ftDataSet"};

// Only these five are written; the engine's non-maintained option has no counterpart here.
constexpr std::array<const char*, 5> kIndexOptionNames = {"ixPrimary", "ixUnique", "ixDescending",
                                                          "ixCaseInsensitive", "ixExpression"};

constexpr int kBuildTablesIndent = 4;
constexpr int kDefinitionIndentStep = 2;

std::string OptionList(const engine::TIndexOptions& options) {
  std::string list;
  for (std::size_t option = 0; option < kIndexOptionNames.size(); ++option) {
    if (!options.Contains(static_cast<engine::TIndexOption>(option))) continue;
    if (!list.empty()) list += ",";
    list += kIndexOptionNames[option];
  }
  return "[" + list + "]";
}

}  // namespace

void BeginBuildTables(LineSink& lines, const std::string& date_stamp) {
  lines.Add("Procedure BuildTables(AliasOrDir: string);");
  lines.Add("var Table: tTable; {Uses Delphi units DB and DBTables.}");
  lines.Add("begin {Code generated " + date_stamp + "}");
  lines.Add("  Table := tTable.Create(nil);");
  lines.Add("  With Table do");
  lines.Add("  Try{Finally}");
  lines.Add("    DatabaseName := AliasOrDir;");
}

void AppendBuildTablesTable(const engine::TableSnapshot& table, LineSink& lines) {
  lines.Add("{ Code to create table " + PascalBraceCommentText(table.name) + ".}");
  if (table.error) {
    lines.Add(std::string(kBuildTablesIndent, ' ') + "{ Table " + PascalBraceCommentText(table.name) +
              " left out: " + PascalBraceCommentText(OneLineReason(table.error)) + " }");
    return;
  }
  GenerateTableCode(table, kBuildTablesIndent, lines);
}

void EndBuildTables(LineSink& lines) {
  lines.Add("  Finally");
  lines.Add("    Table.Free;");
  lines.Add("  End{Finally};");
  lines.Add("end {BuildTables};");
}

void GenerateBuildTables(const engine::DatabaseSnapshot& snapshot, LineSink& build_tables_text,
                         const std::string& date_stamp) {
  BeginBuildTables(build_tables_text, date_stamp);
  for (const auto& table : snapshot.tables) AppendBuildTablesTable(table, build_tables_text);
  EndBuildTables(build_tables_text);
}

void GenerateBuildTables(const engine::DatabaseSnapshot& snapshot, LineList& build_tables_text,
                         const std::string& date_stamp) {
  LineListSink sink(build_tables_text);
  GenerateBuildTables(snapshot, sink, date_stamp);
}

void GenerateTableCode(const engine::TableSnapshot& source_table, int indent, LineSink& lines) {
  const std::string blanks(static_cast<std::size_t>(indent), ' ');
  const std::string definition_blanks = blanks + std::string(kDefinitionIndentStep, ' ');

  source_table.ThrowIfUnread();
  const engine::TableSnapshot table = engine::WithTargetColumnNames(source_table);
  for (const auto& note : engine::RenamedColumnNotes(source_table.fields)) {
    lines.Add(blanks + "{ " + PascalBraceCommentText(note) + " }");
  }

  lines.Add(blanks + "IndexDefs.Clear;");
  lines.Add(blanks + "FieldDefs.Clear;");
  lines.Add(blanks + "TableType := " + kTableTypeNames.at(table.type) + ";");
  lines.Add(blanks + "TableName := " + PascalString(table.name) + ";");
  lines.Add(blanks + "With FieldDefs do");
  lines.Add(blanks + "begin");
  for (const auto& field : table.fields) {
    lines.Add(definition_blanks + "Add(" + PascalString(field.Name) + "," + kFieldTypeNames.at(field.DataType) +
                    "," + std::to_string(field.Size) + "," + (field.Required ? "true" : "false") + ");");
  }
  lines.Add(blanks + "end{with FieldDefs};");
  lines.Add(blanks + "With IndexDefs do ");
  lines.Add(blanks + "begin");
  for (const auto& index : table.indexes) {
    // The index API takes its fields as one text split at ";": a field whose name holds ";" cannot
    // be named there, so such an index is left out, and the unit says so.
    const auto unnamable = std::find_if(index.FieldNames.begin(), index.FieldNames.end(),
                                        [](const std::string& name) { return name.find(';') != std::string::npos; });
    if (unnamable != index.FieldNames.end()) {
      lines.Add(definition_blanks + "{ Index " + PascalBraceCommentText(index.Name) + " left out: its field " +
                      PascalBraceCommentText(*unnamable) + " holds \";\", which an index field list cannot name }");
      continue;
    }
    lines.Add(definition_blanks + "Add(" + PascalString(index.Name) + "," + PascalString(index.Fields) + "," +
                    OptionList(index.Options) + ");");
  }
  lines.Add(blanks + "end{with IndexDefs.Items[i]};");
  lines.Add(blanks + "CreateTable;");
}

}  // namespace orvinel::pascalgen
