#include "report/documented_database.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "common/left_out_table.h"
#include "engine/database_snapshot.h"
#include "report/doc_type_text.h"

namespace orvinel::report {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Positions of the listed names by a key made from each name (its first occurrence wins).
std::unordered_map<std::string, std::size_t> FirstByKey(const std::vector<std::string>& names,
                                                        std::string (*key)(std::string_view)) {
  std::unordered_map<std::string, std::size_t> first;
  first.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) first.emplace(key(names[i]), i);
  return first;
}

std::string LowerName(std::string_view name) { return LowerAscii(name); }
std::string LowerBaseName(std::string_view name) { return LowerAscii(ExtractBaseName(name)); }

// The listed table names, looked up by file name or by base name, ignoring letter case.
struct ListedNames {
  explicit ListedNames(std::vector<std::string> listed)
      : names(std::move(listed)),
        by_name(FirstByKey(names, LowerName)),
        by_base_name(FirstByKey(names, LowerBaseName)) {}

  std::vector<std::string> names;
  std::unordered_map<std::string, std::size_t> by_name;
  std::unordered_map<std::string, std::size_t> by_base_name;
};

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
std::string ListedName(const ListedNames& listed, const std::string& path) {
  std::string file_name = ExtractFileName(path);
  if (const auto found = listed.by_name.find(LowerName(file_name)); found != listed.by_name.end()) {
    return listed.names[found->second];
  }
  if (const auto found = listed.by_base_name.find(LowerBaseName(file_name)); found != listed.by_base_name.end()) {
    return listed.names[found->second];
  }
  return file_name;
}

// A link read before the master's field names are known.
struct PendingLink {
  std::size_t table = 0;
  std::string master_path;
  std::vector<std::uint16_t> master_numbers;
};

std::vector<DocumentedField> DocumentFields(const engine::TableSnapshot& table) {
  std::vector<DocumentedField> fields;
  fields.reserve(table.fields.size());
  for (const auto& field : table.fields) {
    DocumentedField entry;
    entry.name = field.Name;
    entry.type = DocTypeText(field);
    entry.mermaid_type = std::string(engine::FieldTypeNames[field.DataType].substr(2));
    entry.required = field.Required;
    if (fields.size() < table.field_descriptions.size()) entry.description = DescriptionLine(table.field_descriptions[fields.size()]);
    fields.push_back(std::move(entry));
  }
  for (const auto& check : table.checks) {
    const auto number = static_cast<std::size_t>(check.field_number);
    if (number == 0 || number > fields.size()) continue;
    DocumentedField& field = fields[number - 1];
    if (check.default_value) field.default_value = *check.default_value;
    if (check.minimum) field.minimum = *check.minimum;
    if (check.maximum) field.maximum = *check.maximum;
    field.picture = check.picture;
    if (check.lookup_type != engine::lkupNONE || !check.lookup_table.empty()) field.lookup = LookupText(check);
  }
  return fields;
}

// The table without its fields when `with_fields` is false.
DocumentedTable DocumentTable(const engine::TableSnapshot& table, const ListedNames& listed,
                              std::vector<PendingLink>& links, std::size_t table_number, bool with_fields) {
  DocumentedTable documented;
  documented.name = table.name;
  if (table.error) {
    documented.left_out = OneLineReason(table.error);
    return documented;
  }
  if (with_fields) documented.fields = DocumentFields(table);
  documented.description = DescriptionLine(table.description);
  documented.field_descriptions = std::any_of(table.field_descriptions.begin(), table.field_descriptions.end(),
                                              [](const std::string& text) { return !text.empty(); });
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

std::vector<std::string> MasterFieldNames(const DocumentedDatabase& database, const TableNameIndex& tables,
                                          const engine::DatabaseSnapshot& snapshot, const std::string& master_name,
                                          const std::string& master_path, const std::vector<std::uint16_t>& numbers) {
  std::vector<std::string> names;
  if (const DocumentedTable* listed = tables.Find(master_name)) {
    const auto& fields = snapshot.tables[static_cast<std::size_t>(listed - database.tables.data())].fields;
    for (const auto number : numbers) {
      names.push_back(number >= 1 && number <= fields.size() ? fields[number - 1].Name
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

}  // namespace

const DocumentedTable* DocumentedDatabase::Find(const std::string& name) const {
  for (const auto& table : tables) {
    if (SameName(table.name, name)) return &table;
  }
  return nullptr;
}

std::vector<DocumentedField> DocumentedDatabase::FieldsOf(std::size_t table) const {
  return made_fields ? made_fields(table) : tables[table].fields;
}

TableNameIndex::TableNameIndex(const DocumentedDatabase& database) : m_database(database) {
  m_first.reserve(database.tables.size());
  for (std::size_t i = 0; i < database.tables.size(); ++i) m_first.emplace(LowerName(database.tables[i].name), i);
}

const DocumentedTable* TableNameIndex::Find(std::string_view name) const {
  const auto found = m_first.find(LowerName(name));
  return found == m_first.end() ? nullptr : &m_database.tables[found->second];
}

namespace {

DocumentedDatabase Document(const std::string& source_name, const std::string& source_path,
                            const engine::DatabaseSnapshot& snapshot, const std::string& stamp, bool with_fields) {
  if (snapshot.linked_tables_error) std::rethrow_exception(snapshot.linked_tables_error);
  DocumentedDatabase database{source_name, source_path, stamp, snapshot.linked_tables, {}, {}, {}};
  for (const auto& view : snapshot.views) {
    database.views.push_back({view.name, DescriptionLine(view.sql), ViewCreatedText(view)});
  }
  std::vector<std::string> names;
  names.reserve(snapshot.tables.size());
  for (const auto& table : snapshot.tables) names.push_back(table.name);
  const ListedNames listed(std::move(names));
  std::vector<PendingLink> links;
  database.tables.reserve(snapshot.tables.size());
  for (const auto& table : snapshot.tables) {
    database.tables.push_back(DocumentTable(table, listed, links, database.tables.size(), with_fields));
  }
  const TableNameIndex index(database);

  std::vector<std::size_t> next_key(database.tables.size(), 0);
  for (const auto& link : links) {
    DocumentedForeignKey& key = database.tables[link.table].foreign_keys[next_key[link.table]++];
    key.master_fields = MasterFieldNames(database, index, snapshot, key.master, link.master_path, link.master_numbers);
  }
  // A master learns of its dependents from their links too (not every driver records both sides).
  // Every listed table of the master's name does: names may repeat when letter case differs.
  std::unordered_map<std::string, std::vector<std::size_t>> all_by_name;
  for (std::size_t i = 0; i < database.tables.size(); ++i) all_by_name[LowerName(database.tables[i].name)].push_back(i);
  std::vector<std::vector<std::string>> learned(database.tables.size());
  for (const auto& dependent : database.tables) {
    for (const auto& key : dependent.foreign_keys) {
      const auto masters = all_by_name.find(LowerName(key.master));
      if (masters == all_by_name.end()) continue;
      for (const std::size_t master : masters->second) learned[master].push_back(dependent.name);
    }
  }
  // Each dependent once, in the order first met: the master's own records, then its dependents' links.
  for (std::size_t i = 0; i < database.tables.size(); ++i) {
    std::vector<std::string>& dependents = database.tables[i].dependents;
    dependents.insert(dependents.end(), learned[i].begin(), learned[i].end());
    std::unordered_set<std::string> seen;
    std::vector<std::string> unique;
    for (auto& name : dependents) {
      if (seen.insert(LowerName(name)).second) unique.push_back(std::move(name));
    }
    dependents = std::move(unique);
  }
  return database;
}

}  // namespace

DocumentedDatabase DocumentDatabase(const std::string& source_name, const std::string& source_path,
                                    const engine::DatabaseSnapshot& snapshot, const std::string& stamp) {
  return Document(source_name, source_path, snapshot, stamp, true);
}

DocumentedDatabase DocumentDatabase(const std::string& source_name, const std::string& source_path,
                                    engine::DatabaseSnapshot&& snapshot, const std::string& stamp) {
  const auto kept = std::make_shared<const engine::DatabaseSnapshot>(std::move(snapshot));
  DocumentedDatabase database = Document(source_name, source_path, *kept, stamp, false);
  database.made_fields = [kept](std::size_t table) { return DocumentFields(kept->tables[table]); };
  return database;
}

}  // namespace orvinel::report
