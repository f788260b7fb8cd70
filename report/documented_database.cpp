#include "report/documented_database.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "engine/dbi.h"
#include "engine/list_cursor.h"
#include "report/doc_type_text.h"

namespace orvinel::report {
namespace {

bool SameName(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

template <typename Record, typename Visit>
void ForEachRecord(engine::DBIResult (*open)(engine::hDBIDb, const char*, const char*, engine::hDBICur&),
                   engine::TTable& table, Visit visit) {
  engine::ListCursor list;
  engine::Check(open(table.DBHandle(), table.TableName.c_str(), nullptr, list.Handle()));
  engine::ForEachListRecord<Record>(list, visit);
}

std::string LookupText(const engine::VCHKDesc& check) {
  std::string lookup_table = ExtractFileName(engine::FixedText(check.szLkupTblName));
  switch (check.elkupType) {
    case engine::lkupNONE: return lookup_table;
    case engine::lkupPRIVATE: return lookup_table + " (fill)";
    case engine::lkupALLCORRESP: return lookup_table + " (fill all fields)";
    case engine::lkupHELP: return lookup_table + " (help)";
    case engine::lkupALLCORRESPHELP: return lookup_table + " (fill all fields, help)";
  }
  return lookup_table;
}

std::string RuleText(engine::RINTQual rule) { return rule == engine::rintCASCADE ? "Cascade" : "Restrict"; }

std::vector<std::string> FieldNames(const engine::TTable& table, const std::uint16_t (&numbers)[engine::DBIMAXFLDSINKEY],
                                    std::uint16_t count) {
  std::vector<std::string> names;
  const int fields = std::min<int>(count, engine::DBIMAXFLDSINKEY);
  names.reserve(static_cast<std::size_t>(fields));
  for (int i = 0; i < fields; ++i) names.push_back(table.Fields[numbers[i] - 1].FieldName);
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

DocumentedTable ReadTable(engine::TTable& table, const std::vector<std::string>& listed,
                          std::vector<PendingLink>& links, std::size_t table_number) {
  const engine::OpenedTable open(table);
  table.FieldDefs.Update();
  table.IndexDefs.Update();
  DocumentedTable documented;
  documented.name = table.TableName;
  for (const auto& field : table.FieldDefs) {
    DocumentedField entry;
    entry.name = field.Name;
    entry.type = DocTypeText(field);
    entry.mermaid_type = std::string(engine::FieldTypeNames[field.DataType].substr(2));
    entry.required = field.Required;
    documented.fields.push_back(std::move(entry));
  }
  for (const auto& index : table.IndexDefs) {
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

  engine::CURProps properties;
  engine::Check(engine::DbiGetCursorProps(table.Handle(), properties));
  if (properties.iValChecks != 0) {
    ForEachRecord<engine::VCHKDesc>(engine::DbiOpenVchkList, table, [&](const engine::VCHKDesc& check) {
      const auto number = static_cast<std::size_t>(check.iFldNum);
      if (number == 0 || number > documented.fields.size()) return;
      DocumentedField& field = documented.fields[number - 1];
      if (check.bHasDefVal) field.default_value = engine::FixedText(check.aDefVal);
      if (check.bHasMinVal) field.minimum = engine::FixedText(check.aMinVal);
      if (check.bHasMaxVal) field.maximum = engine::FixedText(check.aMaxVal);
      field.picture = engine::FixedText(check.szPict);
      if (check.elkupType != engine::lkupNONE || check.szLkupTblName[0] != '\0') field.lookup = LookupText(check);
    });
  }
  if (properties.iRefIntChecks != 0) {
    ForEachRecord<engine::RINTDesc>(engine::DbiOpenRintList, table, [&](const engine::RINTDesc& constraint) {
      const std::string other = ListedName(listed, engine::FixedText(constraint.szTblName));
      if (constraint.eType == engine::rintMASTER) {
        documented.dependents.push_back(other);
        return;
      }
      DocumentedForeignKey key;
      key.name = engine::FixedText(constraint.szRintName);
      key.fields = FieldNames(table, constraint.aiThisTabFld, constraint.iFldCount);
      key.master = other;
      key.update_rule = RuleText(constraint.eModOp);
      key.delete_rule = RuleText(constraint.eDelOp);
      const int count = std::min<int>(constraint.iFldCount, engine::DBIMAXFLDSINKEY);
      links.push_back({table_number, engine::FixedText(constraint.szTblName),
                       std::vector<std::uint16_t>(constraint.aiOthTabFld, constraint.aiOthTabFld + count)});
      documented.foreign_keys.push_back(std::move(key));
    });
  }
  documented.notes = table.Notes();
  return documented;
}

std::vector<std::string> MasterFieldNames(const DocumentedDatabase& database, engine::TTable& master,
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
  try {
    master.TableName = ExtractFileName(master_path);
    const engine::OpenedTable open(master);
    for (const auto number : numbers) names.push_back(master.Fields[number - 1].FieldName);
  } catch (const engine::EDBEngineError&) {
    // The master is outside the source or unreadable: the link is still told, by field numbers.
    names.clear();
    for (const auto number : numbers) names.push_back("field " + std::to_string(number));
  }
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

DocumentedDatabase ReadDocumentedDatabase(const std::string& source_name, const std::string& source_path,
                                          const TablesList& tables, engine::TTable& table, engine::TTable& master,
                                          const std::string& stamp) {
  DocumentedDatabase database{source_name, source_path, stamp, table.LinkedTables(), {}};
  const std::vector<std::string> listed = tables.SelectedTables();
  std::vector<PendingLink> links;
  for (const auto& name : listed) {
    table.TableName = name;
    database.tables.push_back(ReadTable(table, listed, links, database.tables.size()));
  }

  master.DatabaseName = table.DatabaseName;
  std::vector<std::size_t> next_key(database.tables.size(), 0);
  for (const auto& link : links) {
    DocumentedForeignKey& key = database.tables[link.table].foreign_keys[next_key[link.table]++];
    key.master_fields = MasterFieldNames(database, master, key.master, link.master_path, link.master_numbers);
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
