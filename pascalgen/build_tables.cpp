#include "pascalgen/build_tables.h"

#include <algorithm>
#include <array>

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

void GenerateBuildTables(engine::Session& session, const std::string& source_database, const TablesList& tables,
                         LineList& build_tables_text, const std::string& date_stamp) {
  engine::TTable table(session);
  table.DatabaseName = source_database;

  LineList& lines = build_tables_text;
  lines.push_back("Procedure BuildTables(AliasOrDir: string);");
  lines.push_back("var Table: tTable; {Uses Delphi units DB and DBTables.}");
  lines.push_back("begin {Code generated " + date_stamp + "}");
  lines.push_back("  Table := tTable.Create(nil);");
  lines.push_back("  With Table do");
  lines.push_back("  Try{Finally}");
  lines.push_back("    DatabaseName := AliasOrDir;");
  for (const auto& name : tables.SelectedTables()) {
    table.TableName = name;
    lines.push_back("{ Code to create table " + PascalBraceCommentText(name) + ".}");
    GenerateTableCode(table, kBuildTablesIndent, lines);
  }
  lines.push_back("  Finally");
  lines.push_back("    Table.Free;");
  lines.push_back("  End{Finally};");
  lines.push_back("end {BuildTables};");
}

void GenerateTableCode(engine::TTable& table, int indent, LineList& lines) {
  const std::string blanks(static_cast<std::size_t>(indent), ' ');
  const std::string definition_blanks = blanks + std::string(kDefinitionIndentStep, ' ');

  table.FieldDefs.Update();
  table.IndexDefs.Update();

  lines.push_back(blanks + "IndexDefs.Clear;");
  lines.push_back(blanks + "FieldDefs.Clear;");
  lines.push_back(blanks + "TableType := " + kTableTypeNames.at(table.TableType) + ";");
  lines.push_back(blanks + "TableName := " + PascalString(table.TableName) + ";");
  lines.push_back(blanks + "With FieldDefs do");
  lines.push_back(blanks + "begin");
  for (const auto& field : table.FieldDefs) {
    lines.push_back(definition_blanks + "Add(" + PascalString(field.Name) + "," + kFieldTypeNames.at(field.DataType) +
                    "," + std::to_string(field.Size) + "," + (field.Required ? "true" : "false") + ");");
  }
  lines.push_back(blanks + "end{with FieldDefs};");
  lines.push_back(blanks + "With IndexDefs do ");
  lines.push_back(blanks + "begin");
  for (const auto& index : table.IndexDefs) {
    // The index API takes its fields as one text split at ";": a field whose name holds ";" cannot
    // be named there, so such an index is left out, and the unit says so.
    const auto unnamable = std::find_if(index.FieldNames.begin(), index.FieldNames.end(),
                                        [](const std::string& name) { return name.find(';') != std::string::npos; });
    if (unnamable != index.FieldNames.end()) {
      lines.push_back(definition_blanks + "{ Index " + PascalBraceCommentText(index.Name) + " left out: its field " +
                      PascalBraceCommentText(*unnamable) + " holds \";\", which an index field list cannot name }");
      continue;
    }
    lines.push_back(definition_blanks + "Add(" + PascalString(index.Name) + "," + PascalString(index.Fields) + "," +
                    OptionList(index.Options) + ");");
  }
  lines.push_back(blanks + "end{with IndexDefs.Items[i]};");
  lines.push_back(blanks + "CreateTable;");
}

}  // namespace orvinel::pascalgen
