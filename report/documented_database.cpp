#include "report/documented_database.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "common/left_out_table.h"
#include "engine/target_columns.h"
#include "report/doc_type_text.h"

namespace orvinel::report {
namespace {

bool SameName(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

std::string LookupText(const engine::FieldCheck& check) {
  std::string lookup_table = ExtractFileName(check.lookup_table);
  switch (check.lookup_type) {
    case engine::lkupNONE: return lookup_table;
    case engine::lkupPRIVATE: return lookup_table + " (fill)";
    case engine::lkupALLCORRESP: return lookup_table + " (fill all fields)";
    case engine::lkupHELP: return lookup_table + " (help)";
    case engine::lkupALLCORRESPHELP: return lookup_table + " (fill all fields, help)";
  }
  return lookup_table;
}

std::string RuleText(engine::RINTQual rule) { return rule == engine::rintCASCADE ? "Cascade" : "Restrict"; }

std::vector<std::string> FieldNames(const engine::TableSnapshot& table, const std::vector<std::uint16_t>& numbers) {
  std::vector<std::string> names;
  names.reserve(numbers.size());
  for (const auto number : numbers) names.push_back(table.FieldName(number));
  return names;
}

// The listed name of the table a constraint names by path: same file name, else same base name.
std::string ListedName(const std::vector<std::string>& listed, const std::string& path) {
  std::string file_name = ExtractFileName(path);
  for (const auto& name : listed) {
    if (SameName(name, file_name)) return name;
  }
  for (const auto& name : listed) {
    if (SameName(ExtractBaseName(name), ExtractBaseName(file_name))) return name;
  }
  return file_name;
}

// A link read before the master's field names are known.
struct PendingLink {
  std::size_t table = 0;
  std::string master_path;
  std::vector<std::uint16_t> master_numbers;
};

DocumentedTable DocumentTable(const engine::TableSnapshot& table, const std::vector<std::string>& listed,
                              std::vector<PendingLink>& links, std::size_t table_number) {
  DocumentedTable documented;
  documented.name = table.name;
  if (table.error) {
    documented.left_out = OneLineReason(table.error);
    return documented;
  }
  for (const auto& field : table.fields) {
    DocumentedField entry;
    entry.name = field.Name;
    entry.type = DocTypeText(field);
    entry.mermaid_type = std::string(engine::FieldTypeNames[field.DataType].substr(2));
    entry.required = field.Required;
    documented.fields.push_back(std::move(entry));
  }
  for (const auto& index : table.indexes) {
    DocumentedIndex entry;
    entry.name = index.Name.empty() ? "(primary key)" : index.Name;
    if (index.Options.Contains(engine::ixExpression)) {
      entry.fields.push_back(index.Expression);
    } else {
      std::size_t start = 0;
      while (!index.Fields.empty()) {
        const auto end = index.Fields.find(';', start);
        entry.fields.push_back(index.Fields.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
    entry.options = DocOptionWords(index.Options);
    documented.indexes.push_back(std::move(entry));
  }
  for (const auto& check : table.checks) {
    const auto number = static_cast<std::size_t>(check.field_number);
    if (number == 0 || number > documented.fields.size()) continue;
    DocumentedField& field = documented.fields[number - 1];
    if (check.default_value) field.default_value = *check.default_value;
    if (check.minimum) field.minimum = *check.minimum;
    if (check.maximum) field.maximum = *check.maximum;
    field.picture = check.picture;
    if (check.lookup_type != engine::lkupNONE || !check.lookup_table.empty()) field.lookup = LookupText(check);
  }
  for (const auto& link : table.links) {
    const std::string other = ListedName(listed, link.other_table);
    if (link.side == engine::rintMASTER) {
      documented.dependents.push_back(other);
      continue;
    }
    DocumentedForeignKey key;
    key.name = link.name;
    key.fields = FieldNames(table, link.fields);
    key.master = other;
    key.update_rule = RuleText(link.update_rule);
    key.delete_rule = RuleText(link.delete_rule);
    links.push_back({table_number, link.other_table, link.other_fields});
    documented.foreign_keys.push_back(std::move(key));
  }
  documented.notes = table.notes;
  for (auto& note : engine::RenamedColumnNotes(table.fields)) documented.notes.push_back(std::move(note));
  if (table.text_code_page.code_page != 0) {
    documented.code_page =
        std::to_string(table.text_code_page.code_page) + " (" + table.text_code_page.source + ")";
  }
  return documented;
}

std::vector<std::string> MasterFieldNames(const DocumentedDatabase& database, const engine::DatabaseSnapshot& snapshot,
                                          const std::string& master_name, const std::string& master_path,
                                          const std::vector<std::uint16_t>& numbers) {
  std::vector<std::string> names;
  if (const DocumentedTable* listed = database.Find(master_name)) {
    for (const auto number : numbers) {
      names.push_back(number >= 1 && number <= listed->fields.size() ? listed->fields[number - 1].name
                                                                    : "field " + std::to_string(number));
    }
    return names;
  }
  const engine::MasterSnapshot* master = snapshot.Master(ExtractFileName(master_path));
  try {
    if (master != nullptr) {
      master->ThrowIfUnread();
      for (const auto number : numbers) names.push_back(master->FieldName(number));
      return names;
    }
  } catch (const engine::EDBEngineError&) {
  }
  // The master is outside the source or unreadable: the link is still told, by field numbers.
  names.clear();
  for (const auto number : numbers) names.push_back("field " + std::to_string(number));
  return names;
}

void AddDependent(DocumentedTable& master, const std::string& dependent) {
  for (const auto& known : master.dependents) {
    if (SameName(known, dependent)) return;
  }
  master.dependents.push_back(dependent);
}

}  // namespace

const DocumentedTable* DocumentedDatabase::Find(const std::string& name) const {
  for (const auto& table : tables) {
    if (SameName(table.name, name)) return &table;
  }
  return nullptr;
}

DocumentedDatabase DocumentDatabase(const std::string& source_name, const std::string& source_path,
                                    const engine::DatabaseSnapshot& snapshot, const std::string& stamp) {
  if (snapshot.linked_tables_error) std::rethrow_exception(snapshot.linked_tables_error);
  DocumentedDatabase database{source_name, source_path, stamp, snapshot.linked_tables, {}};
  std::vector<std::string> listed;
  for (const auto& table : snapshot.tables) listed.push_back(table.name);
  std::vector<PendingLink> links;
  for (const auto& table : snapshot.tables) {
    database.tables.push_back(DocumentTable(table, listed, links, database.tables.size()));
  }

  std::vector<std::size_t> next_key(database.tables.size(), 0);
  for (const auto& link : links) {
    DocumentedForeignKey& key = database.tables[link.table].foreign_keys[next_key[link.table]++];
    key.master_fields = MasterFieldNames(database, snapshot, key.master, link.master_path, link.master_numbers);
  }
  // A master learns of its dependents from their links too (not every driver records both sides).
  for (const auto& dependent : database.tables) {
    for (const auto& key : dependent.foreign_keys) {
      for (auto& candidate : database.tables) {
        if (SameName(candidate.name, key.master)) AddDependent(candidate, dependent.name);
      }
    }
  }
  for (auto& documented : database.tables) {
    std::vector<std::string> unique;
    for (const auto& name : documented.dependents) {
      if (std::none_of(unique.begin(), unique.end(), [&](const std::string& u) { return SameName(u, name); })) {
        unique.push_back(name);
      }
    }
    documented.dependents = std::move(unique);
  }
  return database;
}

}  // namespace orvinel::report
