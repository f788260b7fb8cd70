#include "engine/access/access_table.h"

#include <algorithm>
#include <map>

#include "common/ascii_text.h"
#include "engine/access/access_checks.h"
#include "engine/access/access_columns.h"
#include "engine/access/access_database.h"
#include "engine/access/access_layout.h"
#include "engine/access/access_rows.h"
#include "engine/dbi_errors.h"
#include "engine/field_types.h"
#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

using access::AccessColumn;
using access::AccessDatabase;
using access::AccessRows;
using access::ProbedFiles;
using access::TableDefinition;

constexpr const char* kDriverName = "MSACCESS";

// One relationship of the file, from the system relationships table.
struct Relationship {
  std::string name;
  std::string table;  // the table holding the foreign key
  std::string referenced_table;
  std::vector<std::string> columns;
  std::vector<std::string> referenced_columns;
  std::uint32_t flags = 0;
};

std::vector<Relationship> ReadRelationships(AccessDatabase& database) {
  std::vector<Relationship> relationships;
  const TableDefinition table = database.ReadSystemTable("MSysRelationships");
  if (!table) return relationships;
  std::vector<std::string> notes;
  const auto columns = access::DescribeColumns(*table, database.IsJet3(), notes);
  std::map<std::string, const AccessColumn*> by_name;
  for (const auto& column : columns) by_name[column.name] = &column;
  for (const char* needed : {"szRelationship", "grbit", "icolumn", "szObject", "szColumn", "szReferencedObject",
                             "szReferencedColumn"}) {
    if (!by_name.contains(needed)) {
      throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", database.File().string()}},
                           std::string("the relationships table has no column ") + needed);
    }
  }
  struct Part {
    std::int64_t position;
    std::string column;
    std::string referenced_column;
  };
  std::vector<std::vector<Part>> parts;
  AccessRows rows(database, *table);
  FieldValue value;
  auto text = [&](const char* name) {
    rows.Read(*by_name[name], value);
    return value.kind == FieldValue::Kind::text ? value.text : std::string();
  };
  auto number = [&](const char* name) {
    rows.Read(*by_name[name], value);
    return value.kind == FieldValue::Kind::integer ? value.integer : 0;
  };
  while (rows.Next()) {
    const std::string name = text("szRelationship");
    auto found = std::find_if(relationships.begin(), relationships.end(),
                              [&](const Relationship& relationship) { return relationship.name == name; });
    if (found == relationships.end()) {
      Relationship relationship;
      relationship.name = name;
      relationship.table = text("szObject");
      relationship.referenced_table = text("szReferencedObject");
      relationship.flags = static_cast<std::uint32_t>(number("grbit"));
      relationships.push_back(relationship);
      parts.emplace_back();
      found = relationships.end() - 1;
    }
    parts[static_cast<std::size_t>(found - relationships.begin())].push_back(
        {number("icolumn"), text("szColumn"), text("szReferencedColumn")});
  }
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    std::stable_sort(parts[i].begin(), parts[i].end(),
                     [](const Part& a, const Part& b) { return a.position < b.position; });
    for (const auto& part : parts[i]) {
      relationships[i].columns.push_back(part.column);
      relationships[i].referenced_columns.push_back(part.referenced_column);
    }
  }
  return relationships;
}

const AccessColumn* FindColumn(const std::vector<AccessColumn>& columns, const std::string& name) {
  for (const auto& column : columns) {
    if (EqualsIgnoringCase(column.name, name)) return &column;
  }
  return nullptr;
}

// Access finds a relationship's fields ignoring case: each name as its column spells it, a name
// the table has no column of as it is.
std::vector<std::string> SpelledAsColumns(const std::vector<AccessColumn>& columns,
                                          const std::vector<std::string>& names) {
  std::vector<std::string> spelled;
  for (const auto& name : names) {
    const AccessColumn* column = FindColumn(columns, name);
    spelled.push_back(column == nullptr ? name : column->name);
  }
  return spelled;
}

std::string JoinNames(const std::vector<std::string>& names, const char* separator) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += separator;
    text += name;
  }
  return text;
}

void ReadIndexes(const MdbTableDef& table, const std::vector<AccessColumn>& columns,
                 const std::vector<Relationship>& relationships, TableStructure& structure) {
  std::vector<const MdbIndex*> indexes;
  for (unsigned i = 0; i < table.num_idxs; ++i) {
    indexes.push_back(static_cast<const MdbIndex*>(g_ptr_array_index(table.indices, i)));
  }
  constexpr unsigned char kPrimaryIndex = 1;
  constexpr unsigned char kForeignKeyIndex = 2;
  for (const MdbIndex* index : indexes) {
    const std::string name = index->name;
    const MdbIndex* keys = index;
    std::vector<std::string> fields;
    bool referenced_key = false;
    if (index->num_keys == 0 && index->index_type == kForeignKeyIndex) {
      // An index behind a relationship: the library leaves out its columns. It shares its
      // entry with another index of the table, or holds the relationship's own columns.
      for (const MdbIndex* other : indexes) {
        if (other != index && other->index_num == index->index_num && other->num_keys > 0) keys = other;
      }
      if (keys == index) {
        for (const auto& relationship : relationships) {
          if (relationship.name == name && EqualsIgnoringCase(relationship.table, table.name)) {
            fields = SpelledAsColumns(columns, relationship.columns);
          }
        }
      }
      if (keys == index && fields.empty()) {
        // Not named after a relationship: the key the relationships into this table refer to,
        // when they all refer to the same one.
        bool ambiguous = false;
        for (const auto& relationship : relationships) {
          if (!EqualsIgnoringCase(relationship.referenced_table, table.name)) continue;
          const auto referenced = SpelledAsColumns(columns, relationship.referenced_columns);
          if (!fields.empty() && fields != referenced) ambiguous = true;
          fields = referenced;
        }
        if (ambiguous) fields.clear();
        referenced_key = !fields.empty();
      }
    }
    bool all_descending = keys->num_keys > 0;
    bool some_descending = false;
    bool unknown_column = false;
    for (unsigned k = 0; k < keys->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
      const int column_number = keys->key_col_num[k];
      const AccessColumn* column = nullptr;
      for (const auto& candidate : columns) {
        if (candidate.index == column_number - 1) column = &candidate;
      }
      if (column == nullptr) {
        unknown_column = true;
        continue;
      }
      fields.push_back(column->name);
      const bool descending = keys->key_col_order[k] == MDB_DESC;
      all_descending = all_descending && descending;
      some_descending = some_descending || descending;
    }
    if (unknown_column) {
      structure.notes.push_back("Index " + name + ": holds a column that is not a field of the table; left out");
      continue;
    }
    if (fields.empty()) {
      structure.notes.push_back("Index " + name + ": the file gives no columns for it; left out");
      continue;
    }
    TIndexDef definition;
    definition.Name = name;
    for (const auto& field : fields) definition.AddField(field);
    if (index->index_type == kPrimaryIndex) {
      definition.Options.Include(ixPrimary);
      definition.Options.Include(ixUnique);
    }
    if ((keys->flags & MDB_IDX_UNIQUE) || referenced_key) definition.Options.Include(ixUnique);
    if (all_descending) definition.Options.Include(ixDescending);
    if (some_descending && !all_descending) {
      structure.notes.push_back("Index " + name + ": some of its fields are descending; listed as ascending");
    }
    if (index->index_type == kForeignKeyIndex) {
      structure.notes.push_back("Index " + name + ": kept by the engine for a relationship");
    }
    structure.indexes.push_back(std::move(definition));
  }
  // The primary index comes first, as with every engine table; the rest keep the file's order.
  std::stable_partition(structure.indexes.begin(), structure.indexes.end(),
                        [](const TIndexDef& index) { return index.Options.Contains(ixPrimary); });
}

void ReadChecks(const MdbTableDef& table, const std::vector<AccessColumn>& columns, TableStructure& structure) {
  for (const auto& column : columns) {
    const auto* source = static_cast<const MdbColumn*>(g_ptr_array_index(table.columns, static_cast<unsigned>(column.index)));
    const std::string required = access::ColumnProperty(*source, "Required");
    const std::string default_value = access::ColumnProperty(*source, "DefaultValue");
    const std::string rule = access::ColumnProperty(*source, "ValidationRule");
    const std::string rule_text = access::ColumnProperty(*source, "ValidationText");
    VCHKDesc check;
    check.iFldNum = static_cast<std::uint16_t>(column.field.FieldNo);
    check.bRequired = required == "yes" ? 1 : 0;
    if (!default_value.empty()) {
      if (auto value = access::DefaultCheckValue(default_value, column.field.DataType)) {
        check.bHasDefVal = 1;
        CopyText(check.aDefVal, *value);
      } else {
        structure.notes.push_back("Field " + column.name + ": default " + default_value +
                                  " (an expression, not a value; not carried over)");
      }
    }
    if (!rule.empty()) {
      std::string note = "Field " + column.name + ": validation rule " + rule;
      if (!rule_text.empty()) note += " (\"" + rule_text + "\")";
      if (auto bounds = access::RuleBoundsOf(rule, column.field.DataType)) {
        if (bounds->minimum) {
          check.bHasMinVal = 1;
          CopyText(check.aMinVal, *bounds->minimum);
        }
        if (bounds->maximum) {
          check.bHasMaxVal = 1;
          CopyText(check.aMaxVal, *bounds->maximum);
        }
      } else {
        note += "; not a plain range, kept in this note only";
      }
      structure.notes.push_back(note);
    }
    if (check.bRequired || check.bHasDefVal || check.bHasMinVal || check.bHasMaxVal) {
      structure.validity_checks.push_back(check);
    }
  }
  if (table.props != nullptr) {
    const char* rule = mdb_table_get_prop(&table, "ValidationRule");
    if (rule != nullptr && *rule != '\0') {
      structure.notes.push_back(std::string("Table validation rule ") + rule + "; kept in this note only");
    }
  }
}

// The field numbers of `names` among `columns`; empty when one is missing.
std::vector<std::uint16_t> FieldNumbers(const std::vector<AccessColumn>& columns, const std::vector<std::string>& names) {
  std::vector<std::uint16_t> numbers;
  for (const auto& name : names) {
    const AccessColumn* column = FindColumn(columns, name);
    if (column == nullptr) return {};
    numbers.push_back(static_cast<std::uint16_t>(column->field.FieldNo));
  }
  return numbers;
}

void ReadConstraints(AccessDatabase& database, const MdbTableDef& table, const std::vector<AccessColumn>& columns,
                     const std::vector<Relationship>& relationships, TableStructure& structure) {
  struct OtherTable {
    std::vector<AccessColumn> columns;
    std::vector<TIndexDef> indexes;
  };
  auto read_other = [&](const std::string& name) {
    const TableDefinition other = database.ReadTable(name);
    TableStructure other_structure;
    OtherTable read{access::DescribeColumns(*other, database.IsJet3(), other_structure.notes), {}};
    ReadIndexes(*other, read.columns, relationships, other_structure);
    read.indexes = std::move(other_structure.indexes);
    return read;
  };
  for (const RINTType side : {rintDEPENDENT, rintMASTER}) {
    for (const auto& relationship : relationships) {
      const bool dependent = EqualsIgnoringCase(relationship.table, table.name);
      const bool master = EqualsIgnoringCase(relationship.referenced_table, table.name);
      if ((side == rintDEPENDENT && !dependent) || (side == rintMASTER && !master)) continue;
      const std::string& other_table = side == rintDEPENDENT ? relationship.referenced_table : relationship.table;
      const std::string description = "Relationship " + relationship.name + ": " + relationship.table + " (" +
                                      JoinNames(relationship.columns, ", ") + ") references " +
                                      relationship.referenced_table + " (" +
                                      JoinNames(relationship.referenced_columns, ", ") + ")";
      if (relationship.flags & access::layout::kRelationDontEnforce) {
        structure.notes.push_back(description + "; not enforced, so not a constraint");
        continue;
      }
      const auto& this_names = side == rintDEPENDENT ? relationship.columns : relationship.referenced_columns;
      const auto& other_names = side == rintDEPENDENT ? relationship.referenced_columns : relationship.columns;
      std::vector<std::uint16_t> this_numbers = FieldNumbers(columns, this_names);
      std::vector<std::uint16_t> other_numbers;
      OtherTable other;
      try {
        other = read_other(other_table);
        other_numbers = FieldNumbers(other.columns, other_names);
      } catch (const EDBEngineError&) {
        other_numbers.clear();
      }
      if (this_numbers.empty() || other_numbers.empty() || this_numbers.size() != other_numbers.size() ||
          this_numbers.size() > DBIMAXFLDSINKEY) {
        structure.notes.push_back(description + "; its fields cannot all be found, left out");
        continue;
      }
      RINTDesc constraint;
      constraint.iRintNum = static_cast<std::uint16_t>(structure.constraints.size() + 1);
      CopyText(constraint.szRintName, relationship.name);
      constraint.eType = side;
      CopyText(constraint.szTblName, (database.File() / other_table).string());
      constraint.eModOp = relationship.flags & access::layout::kRelationUpdateCascade ? rintCASCADE : rintRESTRICT;
      constraint.eDelOp = relationship.flags & access::layout::kRelationDeleteCascade ? rintCASCADE : rintRESTRICT;
      constraint.iFldCount = static_cast<std::uint16_t>(this_numbers.size());
      std::copy(this_numbers.begin(), this_numbers.end(), constraint.aiThisTabFld);
      std::copy(other_numbers.begin(), other_numbers.end(), constraint.aiOthTabFld);
      structure.constraints.push_back(constraint);
      if (side == rintDEPENDENT && !IsPrimaryKey(other.indexes, relationship.referenced_columns)) {
        structure.notes.push_back(description + "; those fields are not the primary key of " +
                                  relationship.referenced_table +
                                  ", the one key its table script declares: the script keeps it as a comment");
      }
      if (side == rintDEPENDENT && (relationship.flags & access::layout::kRelationDeleteSetNull)) {
        structure.notes.push_back(description + "; deleting sets the fields to blank, listed as restricted");
      }
    }
  }
}

class AccessRecordReader final : public RecordReader {
 public:
  AccessRecordReader(const std::filesystem::path& file, const std::string& table_name, ProbedFiles* probed)
      : m_database(file, probed), m_table(m_database.ReadTable(table_name)) {
    std::vector<std::string> notes;
    m_columns = access::DescribeColumns(*m_table, m_database.IsJet3(), notes);
    for (const auto& column : m_columns) m_fields.push_back(column.field);
    m_rows = std::make_unique<AccessRows>(m_database, *m_table);
  }

  const std::vector<TFieldDef>& Fields() const override { return m_fields; }
  std::uint64_t RecordCount() const override { return m_table->num_rows; }
  bool Next() override { return m_rows->Next(); }
  std::uint64_t RecordNumber() const override { return m_rows->RowNumber(); }
  void ReadValue(int index, FieldValue& value) override {
    if (index < 0 || static_cast<std::size_t>(index) >= m_columns.size()) {
      throw EDBEngineError(DBIERR_INVALIDPARAM, {{"File", m_database.File().string()}},
                           "field index " + std::to_string(index) + " is not one of the table's " +
                               std::to_string(m_columns.size()) + " fields");
    }
    m_rows->Read(m_columns[static_cast<std::size_t>(index)], value);
  }

  std::optional<std::uint64_t> PiecesLength(int index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= m_columns.size()) return std::nullopt;
    return m_rows->PagedLength(m_columns[static_cast<std::size_t>(index)]);
  }

  std::unique_ptr<ValuePieces> ReadPieces(int index) override {
    if (index < 0 || static_cast<std::size_t>(index) >= m_columns.size()) return RecordReader::ReadPieces(index);
    auto pieces = m_rows->PagedPieces(m_columns[static_cast<std::size_t>(index)]);
    return pieces ? std::move(pieces) : RecordReader::ReadPieces(index);
  }

  std::unique_ptr<MemoTextPieces> MemoTextInPieces(int index) override {
    if (!PiecesLength(index)) return RecordReader::MemoTextInPieces(index);
    return AccessRows::DecodedMemoText();
  }

 private:
  AccessDatabase m_database;
  TableDefinition m_table;
  std::vector<AccessColumn> m_columns;
  std::vector<TFieldDef> m_fields;
  std::unique_ptr<AccessRows> m_rows;
};

}  // namespace

bool IsAccessDatabaseFile(const std::filesystem::path& file) {
  const std::string extension = UpperAscii(file.extension().string());
  return extension == ".MDB" || extension == ".ACCDB";
}

std::vector<std::string> ListAccessTables(const std::filesystem::path& file, ProbedFiles* probed) {
  return AccessDatabase(file, probed).UserTableNames();
}

std::vector<std::string> ListLinkedAccessTables(const std::filesystem::path& file, ProbedFiles* probed) {
  std::vector<std::string> texts;
  AccessDatabase database(file, probed);
  for (const auto& linked : database.LinkedTables()) texts.push_back(linked.name + ": " + linked.target);
  return texts;
}

TableStructure ReadAccessTable(const std::filesystem::path& file, const std::string& table_name,
                               ProbedFiles* probed) {
  AccessDatabase database(file, probed);
  const TableDefinition table = database.ReadTable(table_name);
  TableStructure structure;
  structure.table_type = kDriverName;
  const auto columns = access::DescribeColumns(*table, database.IsJet3(), structure.notes);
  for (const auto& column : columns) structure.fields.push_back(column.field);
  const auto relationships = ReadRelationships(database);
  ReadIndexes(*table, columns, relationships, structure);
  ReadChecks(*table, columns, structure);
  ReadConstraints(database, *table, columns, relationships, structure);
  return structure;
}

std::unique_ptr<RecordReader> OpenAccessRecords(const std::filesystem::path& file, const std::string& table_name,
                                                ProbedFiles* probed) {
  return std::make_unique<AccessRecordReader>(file, table_name, probed);
}

}  // namespace orvinel::engine
