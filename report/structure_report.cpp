#include "report/structure_report.h"

#include "common/utf8.h"
#include "report/doc_type_text.h"

namespace orvinel::report {
namespace {

constexpr std::size_t kFieldNameWidth = 25;
constexpr std::size_t kTypeWidth = 12;
constexpr std::size_t kFlagWidth = 3;
constexpr std::size_t kIndexNameWidth = 11;
constexpr std::size_t kIndexFieldsWidth = 25;

}  // namespace

void ListTableStructure(engine::TTable& table, LineList& lines) {
  table.FieldDefs.Update();
  table.IndexDefs.Update();

  lines.push_back("Table: " + table.TableName);
  lines.push_back("  " + PadRight("Fields", kFieldNameWidth) + " " + PadRight("Type(Size)", 10) + " " + " Required");
  for (const auto& field : table.FieldDefs) {
    lines.push_back("    " + PadRight(field.Name, kFieldNameWidth) + " " + PadRight(DocTypeText(field), kTypeWidth) + " " +
                    PadRight(field.Required ? "Yes" : "No", kFlagWidth));
  }
  lines.push_back("  Indexes");
  for (const auto& index : table.IndexDefs) {
    const std::string name = index.Name.empty() ? "(no name)" : index.Name + ":";
    lines.push_back("    " + PadRight(name, kIndexNameWidth) + " " + PadRight(index.Fields, kIndexFieldsWidth) + " " +
                    DocOptionList(index.Options));
  }
  const std::vector<std::string> notes = table.Notes();
  if (notes.empty()) return;
  lines.push_back("  Notes");
  for (const auto& note : notes) lines.push_back("    " + note);
}

void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const TablesList& tables, engine::TTable& table, LineSink& documentation,
                           const std::string& date_stamp) {
  documentation.Add("DATABASE STRUCTURE -- " + source_name + " (" + source_path + ") " + date_stamp);
  const std::vector<std::string> linked = table.LinkedTables();
  if (!linked.empty()) {
    documentation.Add("");
    documentation.Add("Linked tables (not read; their data lives elsewhere):");
    for (const auto& text : linked) documentation.Add("  " + text);
  }
  LineList listing;
  for (const auto& name : tables.SelectedTables()) {
    table.TableName = name;
    documentation.Add("");
    listing.clear();
    ListTableStructure(table, listing);
    documentation.Add(listing);
  }
}

void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const TablesList& tables, engine::TTable& table, LineList& documentation,
                           const std::string& date_stamp) {
  LineListSink sink(documentation);
  GenerateDocumentation(source_name, source_path, tables, table, sink, date_stamp);
}

}  // namespace orvinel::report
