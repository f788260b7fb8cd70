#include "engine/migration_snapshot.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

// The name a table takes in the target: the settings' TARGET with the source's extension, so that
// code that recreates the table's file keeps its family.
std::string TargetTableName(const std::string& listed_name, const std::string& target) {
  const auto dot = listed_name.find('.');
  return dot == std::string::npos ? target : target + listed_name.substr(dot);
}

// A field as a shape difference names it: a decimal with its digits and decimals, others with their size.
std::string FieldText(const TFieldDef& field) {
  const std::string sized = field.DataType == ftBCD ? std::to_string(field.Precision) + "," + std::to_string(field.Size)
                                                    : std::to_string(field.Size);
  return field.Name + " " + std::string(FieldTypeNames[field.DataType]) + "(" + sized + ")";
}

// What tells two tables' shapes apart, if anything: field count, then field by field its name
// (ASCII letter case aside), type, size and precision.
std::optional<std::string> ShapeDifference(const TableSnapshot& first, const TableSnapshot& other) {
  if (first.fields.size() != other.fields.size()) {
    return other.name + " has " + std::to_string(other.fields.size()) + " fields, " + first.name + " has " +
           std::to_string(first.fields.size());
  }
  for (std::size_t i = 0; i < first.fields.size(); ++i) {
    const TFieldDef& a = first.fields[i];
    const TFieldDef& b = other.fields[i];
    if (!EqualsIgnoringCase(a.Name, b.Name) || a.DataType != b.DataType || a.Size != b.Size ||
        a.Precision != b.Precision) {
      return "field " + std::to_string(i + 1) + " is " + FieldText(b) + " in " + other.name + ", " + FieldText(a) +
             " in " + first.name;
    }
  }
  return std::nullopt;
}

bool IsSizedType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftBytes || type == ftVarBytes;
}

// A field as the type it is treated as: a text or bytes type needs a size, which a memo or a
// number does not carry as such.
void TreatAs(TFieldDef& field, TFieldType type) {
  if (IsSizedType(type) && !IsSizedType(field.DataType)) {
    // A decimal's text: its digits, its sign and its point.
    if (field.DataType == ftBCD) field.Size = static_cast<std::uint16_t>(field.Precision + 2);
    if (field.Size == 0) field.Size = 255;
  }
  if (type == ftBCD && field.DataType != ftBCD) {
    // Precision and decimals (in Size) that hold every number the field can spell: text of n
    // characters has at most n digits on either side of its point; a whole number at most 19.
    if (IsSizedType(field.DataType) && field.Size > 0) {
      field.Precision = 2 * field.Size;
    } else {
      field.Precision = field.DataType == ftFloat ? 30 : 19;
      field.Size = field.DataType == ftFloat ? 15 : 0;
    }
  }
  if (type != ftBCD) field.Precision = 0;
  field.DataType = type;
  if (field.DataType == ftAutoInc) field.Required = false;
}

// A table's fields as the settings keep, name and type them, with the field numbers they had
// (from 1) mapped to the ones they have now (0: skipped).
struct KeptFields {
  std::vector<TFieldDef> fields;
  std::vector<ColumnReading> columns;
  std::vector<int> new_number;                 // by old number - 1
  std::map<std::string, std::string> renamed;  // old name → new name, exact
  std::vector<std::string> skipped;            // old names
  std::vector<std::string> notes;
};

KeptFields KeepFields(const TableSetting* setting, const std::vector<TFieldDef>& fields,
                      const std::filesystem::path& settings_file) {
  KeptFields kept;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TFieldDef& source = fields[i];
    const FieldSetting* field_setting = setting ? setting->Field(source.Name) : nullptr;
    // Of two fields whose names differ in letter case only, a setting spelt like neither is the first's.
    if (field_setting && field_setting->field != source.Name) {
      for (std::size_t j = 0; j < i; ++j) {
        if (EqualsIgnoringCase(fields[j].Name, source.Name)) field_setting = nullptr;
      }
    }
    const std::string number = "Field " + std::to_string(i + 1) + " " + source.Name;
    if (field_setting && field_setting->skip) {
      kept.new_number.push_back(0);
      // No note: a skipped field is absent from every output, the documentation included.
      kept.skipped.push_back(source.Name);
      continue;
    }
    TFieldDef field = source;
    field.FieldNo = static_cast<int>(kept.fields.size()) + 1;
    ColumnReading column{i};
    if (field_setting) {
      if (field_setting->target && *field_setting->target != source.Name) {
        field.Name = *field_setting->target;
        kept.renamed.emplace(source.Name, field.Name);
        kept.notes.push_back(number + " is " + field.Name + " in the target.");
      }
      if (field_setting->type && *field_setting->type != source.DataType) {
        TreatAs(field, *field_setting->type);
        kept.notes.push_back(number + " is treated as " + std::string(FieldTypeNames[field.DataType]) + ".");
      }
      column.blank = field_setting->blank;
      column.trim = field_setting->trim;
    }
    kept.new_number.push_back(field.FieldNo);
    kept.fields.push_back(std::move(field));
    kept.columns.push_back(column);
  }
  if (setting == nullptr) return kept;
  // Two fields of one name would be one column: the setting that made it so is the one to change.
  for (std::size_t i = 0; i < kept.fields.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!EqualsIgnoringCase(kept.fields[i].Name, kept.fields[j].Name)) continue;
      const FieldSetting* later = setting->Field(fields[kept.columns[i].source_field].Name);
      const FieldSetting* earlier = setting->Field(fields[kept.columns[j].source_field].Name);
      const int later_line = later && later->target ? later->target_line : 0;
      const int earlier_line = earlier && earlier->target ? earlier->target_line : 0;
      // Twins of the source itself: TargetColumnNames tells them apart.
      if (later_line == 0 && earlier_line == 0) continue;
      // The line read last made the clash.
      const std::size_t named = later_line > earlier_line ? i : j;
      throw ESettingsError(settings_file, std::max(later_line, earlier_line),
                           "table " + setting->table + ": fields " + fields[kept.columns[j].source_field].Name +
                               " and " + fields[kept.columns[i].source_field].Name + " both become " +
                               kept.fields[named].Name +
                               " in the target (letter case aside)");
    }
  }
  return kept;
}

// The number a field has now, 0 for one skipped or outside the table.
int NewNumber(const KeptFields& kept, int old_number) {
  if (old_number < 1 || static_cast<std::size_t>(old_number) > kept.new_number.size()) return old_number;
  return kept.new_number[static_cast<std::size_t>(old_number - 1)];
}

// Indexes on a skipped field are left out, as the field is; the others name renamed fields by
// their new names.
std::vector<TIndexDef> KeptIndexes(const std::vector<TIndexDef>& indexes, const KeptFields& kept) {
  std::vector<TIndexDef> result;
  for (const auto& index : indexes) {
    const bool on_skipped = std::any_of(index.FieldNames.begin(), index.FieldNames.end(), [&](const std::string& name) {
      return std::find(kept.skipped.begin(), kept.skipped.end(), name) != kept.skipped.end();
    });
    if (on_skipped) continue;
    TIndexDef renamed = index;
    if (!index.FieldNames.empty()) {
      renamed.Fields.clear();
      renamed.FieldNames.clear();
      for (const auto& name : index.FieldNames) {
        const auto found = kept.renamed.find(name);
        renamed.AddField(found == kept.renamed.end() ? name : found->second);
      }
    }
    result.push_back(std::move(renamed));
  }
  return result;
}

// Renumbers a list of field numbers; false when one of them is skipped.
bool Renumber(std::vector<std::uint16_t>& numbers, const KeptFields& kept) {
  for (auto& number : numbers) {
    const int now = NewNumber(kept, number);
    if (now == 0) return false;
    number = static_cast<std::uint16_t>(now);
  }
  return true;
}

// The field names of a master as the settings keep and name them.
KeptFields KeepMasterFields(const TableSetting* setting, const std::vector<std::string>& field_names,
                            const std::filesystem::path& settings_file) {
  std::vector<TFieldDef> fields;
  fields.reserve(field_names.size());
  for (const auto& name : field_names) fields.push_back({name});
  return KeepFields(setting, fields, settings_file);
}

// A path whose file name a renamed table gets.
std::string RenamedPath(const std::string& path, const std::string& target) {
  const std::string file_name = ExtractFileName(path);
  return path.substr(0, path.size() - file_name.size()) + TargetTableName(file_name, target);
}

}  // namespace

const std::string* ListedTable(const std::string& section, const std::vector<std::string>& source_tables) {
  for (const auto& listed : source_tables) {
    if (EqualsIgnoringCase(section, listed)) return &listed;
  }
  for (const auto& table : source_tables) {
    if (NamesTable(section, table)) return &table;
  }
  return nullptr;
}

void CheckSettingsTables(const MigrationSettings& settings, const std::vector<std::string>& source_tables) {
  std::set<std::string> absorbed;  // the listed tables whose rows another table takes
  for (const auto& table : settings.tables) {
    if (!ListedTable(table.table, source_tables)) {
      throw ESettingsError(settings.file, table.line, "the source has no table " + table.table);
    }
    for (std::size_t i = 1; i < table.from.size(); ++i) {
      const std::string* listed = ListedTable(table.from[i], source_tables);
      if (!listed) {
        throw ESettingsError(settings.file, table.from_line, "FROM: the source has no table " + table.from[i]);
      }
      absorbed.insert(*listed);
    }
  }
  // Every table that stays, by its name in the target (letter case aside).
  std::map<std::string, std::string> target_of;
  for (const auto& listed : source_tables) {
    const TableSetting* setting = settings.Table(listed);
    if ((setting && setting->skip) || absorbed.contains(listed)) continue;
    const std::string target = setting && setting->target ? *setting->target : ExtractBaseName(listed);
    const auto [found, added] = target_of.emplace(LowerAscii(target), listed);
    if (added) continue;
    const TableSetting* first = settings.Table(found->second);
    const TableSetting* named = setting && setting->target ? setting : first && first->target ? first : nullptr;
    if (named == nullptr) continue;  // the source's own twins: the table script says so
    throw ESettingsError(
        settings.file, named->target_line,
        "tables " + found->second + " and " + listed + " both become the table " + target + " in the target");
  }
}

namespace {

bool RowsGoElsewhere(const MigrationSettings& settings, const std::string& name) {
  for (const auto& table : settings.tables) {
    for (std::size_t i = 1; i < table.from.size(); ++i) {
      if (NamesTable(table.from[i], name)) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> TargetTableNames(const MigrationSettings& settings, const std::vector<std::string>& listed) {
  std::vector<std::string> names;
  for (const auto& name : listed) {
    const TableSetting* setting = settings.Table(name);
    if ((setting && setting->skip) || RowsGoElsewhere(settings, name)) continue;
    names.push_back(setting && setting->target ? TargetTableName(name, *setting->target) : name);
  }
  return names;
}

std::vector<TableReading> TableReadingsOf(const MigrationSettings& settings) {
  std::vector<TableReading> readings;
  for (const auto& table : settings.tables) {
    if (table.code_page == 0 && !table.deleted_records) continue;
    readings.push_back({table.table, table.code_page, table.deleted_records});
  }
  for (const auto& table : settings.tables) {
    if (table.code_page == 0 && !table.deleted_records) continue;
    for (std::size_t i = 1; i < table.from.size(); ++i) {
      if (!settings.Table(table.from[i])) readings.push_back({table.from[i], table.code_page, table.deleted_records});
    }
  }
  return readings;
}

void ApplyMigrationSettings(const MigrationSettings& settings, DatabaseSnapshot& snapshot,
                            const std::function<TableSnapshot(const std::string&)>& read_table) {
  if (settings.empty()) return;
  // The tables whose rows a FROM table takes leave the snapshot.
  const auto absorbed = [&](const std::string& name) { return RowsGoElsewhere(settings, name); };
  std::vector<TableSnapshot> tables;
  // The fields each table keeps, by its listed name, for the links that point to it.
  std::map<std::string, KeptFields> kept_of;
  for (auto& table : snapshot.tables) {
    const TableSetting* setting = settings.Table(table.name);
    if ((setting && setting->skip) || absorbed(table.name)) continue;
    if (!setting || table.error) {
      tables.push_back(std::move(table));
      continue;
    }
    for (const auto& field : setting->fields) {
      const bool found = std::any_of(table.fields.begin(), table.fields.end(),
                                     [&](const TFieldDef& own) { return EqualsIgnoringCase(own.Name, field.field); });
      if (!found) {
        throw ESettingsError(settings.file, field.line, "table " + table.name + " has no field " + field.field);
      }
    }
    if (setting->deleted_records && table.driver != "DBASE" && table.driver != "FOXPRO") {
      throw ESettingsError(settings.file, setting->deleted_line,
                           "DELETED: table " + table.name + " is a " + table.driver +
                               " table, which keeps no deleted records to read; only dBASE and FoxPro tables do");
    }
    if (setting->from.size() > 1) {
      table.rows.tables.push_back(table.name);
      std::string names = table.name;
      for (std::size_t i = 1; i < setting->from.size(); ++i) {
        const TableSnapshot other = read_table(setting->from[i]);
        if (other.error) {
          // The table cannot be filled as asked: it is left out with the other's reason.
          table.error = other.error;
          break;
        }
        if (const auto difference = ShapeDifference(table, other)) {
          throw ESettingsError(settings.file, setting->from_line,
                               "FROM: " + other.name + " has another shape than " + table.name + ": " + *difference);
        }
        table.rows.tables.push_back(other.name);
        names += ", " + other.name;
      }
      if (table.error) {
        table.fields.clear();
        table.indexes.clear();
        table.checks.clear();
        table.links.clear();
        table.rows = {};
        tables.push_back(std::move(table));
        continue;
      }
      table.notes.push_back("Its rows are those of " + names + ", in this order.");
    }
    KeptFields kept = KeepFields(setting, table.fields, settings.file);
    for (auto& note : kept.notes) table.notes.push_back(std::move(note));
    table.indexes = KeptIndexes(table.indexes, kept);
    std::vector<FieldCheck> checks;
    for (auto& check : table.checks) {
      const int now = NewNumber(kept, check.field_number);
      if (now == 0) continue;
      check.field_number = now;
      checks.push_back(std::move(check));
    }
    table.checks = std::move(checks);
    std::vector<TableLink> links;
    for (auto& link : table.links) {
      if (!Renumber(link.fields, kept)) continue;
      links.push_back(std::move(link));
    }
    table.links = std::move(links);
    // Rows are read through the settings wherever a field has one: a skip, a type, trimming.
    if (!setting->fields.empty() || !table.rows.tables.empty()) table.rows.columns = kept.columns;
    if (!table.field_descriptions.empty()) {
      std::vector<std::string> descriptions;
      for (const auto& column : kept.columns) descriptions.push_back(table.field_descriptions[column.source_field]);
      table.field_descriptions = std::move(descriptions);
    }
    table.fields = std::move(kept.fields);
    table.rows.bad_values = setting->bad_values;
    if (setting->target && *setting->target != ExtractBaseName(table.name)) {
      table.notes.insert(table.notes.begin(), "Table " + table.name + " is " + *setting->target + " in the target.");
      table.source_name = table.name;
      table.name = TargetTableName(table.name, *setting->target);
    }
    kept_of.emplace(table.SourceName(), std::move(kept));
    tables.push_back(std::move(table));
  }
  snapshot.tables = std::move(tables);

  // The other side of links: the masters' fields and names as the settings make them.
  std::map<std::string, KeptFields> master_kept;
  std::map<std::string, MasterSnapshot> masters;
  for (auto& [file_name, master] : snapshot.masters) {
    const TableSetting* setting = settings.Table(file_name);
    if (setting && !master.error) {
      KeptFields kept = KeepMasterFields(setting, master.field_names, settings.file);
      master.field_names.clear();
      for (const auto& field : kept.fields) master.field_names.push_back(field.Name);
      master.indexes = KeptIndexes(master.indexes, kept);
      master_kept.emplace(file_name, std::move(kept));
    }
    const std::string key = setting && setting->target ? TargetTableName(file_name, *setting->target) : file_name;
    if (setting && setting->target) master.path = RenamedPath(master.path, *setting->target);
    masters.emplace(key, std::move(master));
  }
  snapshot.masters = std::move(masters);
  for (auto& table : snapshot.tables) {
    std::vector<TableLink> links;
    for (auto& link : table.links) {
      const std::string file_name = ExtractFileName(link.other_table);
      const TableSetting* setting = settings.Table(file_name);
      if (!setting) {
        links.push_back(std::move(link));
        continue;
      }
      const KeptFields* kept = nullptr;
      if (const auto found = master_kept.find(file_name); found != master_kept.end()) kept = &found->second;
      for (const auto& [listed, own] : kept_of) {
        if (kept == nullptr && NamesTable(file_name, listed)) kept = &own;
      }
      if (kept && !Renumber(link.other_fields, *kept)) continue;
      if (setting->target) link.other_table = RenamedPath(link.other_table, *setting->target);
      links.push_back(std::move(link));
    }
    table.links = std::move(links);
  }
}

}  // namespace orvinel::engine
