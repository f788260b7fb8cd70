#include "report/structure_report.h"

#include "common/left_out_table.h"
#include "common/utf8.h"
#include "engine/database_snapshot.h"
#include "report/doc_type_text.h"

namespace orvinel::report {
namespace {

constexpr std::size_t kFieldNameWidth = 25;
constexpr std::size_t kTypeWidth = 12;
constexpr std::size_t kFlagWidth = 3;
constexpr std::size_t kIndexNameWidth = 11;
constexpr std::size_t kIndexFieldsWidth = 25;

}  // namespace

void ListTableStructure(const engine::TableSnapshot& table, LineList& lines) {
  table.ThrowIfUnread();
  lines.push_back("Table: " + table.name);
  lines.push_back("  " + PadRight("Fields", kFieldNameWidth) + " " + PadRight("Type(Size)", 10) + " " + " Required");
  for (const auto& field : table.fields) {
    lines.push_back("    " + PadRight(field.Name, kFieldNameWidth) + " " + PadRight(DocTypeText(field), kTypeWidth) + " " +
                    PadRight(field.Required ? "Yes" : "No", kFlagWidth));
  }
  lines.push_back("  Indexes");
  for (const auto& index : table.indexes) {
    const std::string name = index.Name.empty() ? "(no name)" : index.Name + ":";
    lines.push_back("    " + PadRight(name, kIndexNameWidth) + " " + PadRight(index.Fields, kIndexFieldsWidth) + " " +
                    DocOptionList(index.Options));
  }
  std::vector<std::string> notes = DescriptionNotes(table);
  notes.insert(notes.end(), table.notes.begin(), table.notes.end());
  for (auto& note : engine::RenamedColumnNotes(table.fields)) notes.push_back(std::move(note));
  if (notes.empty()) return;
  lines.push_back("  Notes");
  for (const auto& note : notes) lines.push_back("    " + note);
}

void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const engine::DatabaseSnapshot& snapshot, LineSink& documentation,
                           const std::string& date_stamp) {
  documentation.Add("DATABASE STRUCTURE -- " + source_name + " (" + source_path + ") " + date_stamp);
  if (snapshot.linked_tables_error) std::rethrow_exception(snapshot.linked_tables_error);
  const std::vector<std::string>& linked = snapshot.linked_tables;
  if (!linked.empty()) {
    documentation.Add("");
    documentation.Add("Linked tables (not read; their data lives elsewhere):");
    for (const auto& text : linked) documentation.Add("  " + text);
  }
  LineList listing;
  const auto write_views = [&] {
    for (const auto& view : snapshot.views) {
      documentation.Add("");
      documentation.Add("View: " + view.name);
      documentation.Add("  SQL: " + DescriptionLine(view.sql));
      documentation.Add("  Created: " + ViewCreatedText(view));
    }
  };
  for (const auto& table : snapshot.tables) {
    documentation.Add("");
    if (table.error) {
      documentation.Add("Table: " + table.name);
      documentation.Add("  Left out: " + OneLineReason(table.error));
      continue;
    }
    listing.clear();
    ListTableStructure(table, listing);
    documentation.Add(listing);
  }
  write_views();
}

void GenerateDocumentation(const std::string& source_name, const std::string& source_path,
                           const engine::DatabaseSnapshot& snapshot, LineList& documentation,
                           const std::string& date_stamp) {
  LineListSink sink(documentation);
  GenerateDocumentation(source_name, source_path, snapshot, sink, date_stamp);
}

}  // namespace orvinel::report
