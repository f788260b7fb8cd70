#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/database_snapshot.h"

namespace orvinel::report {

// A field with its validity check, values as a person types them; empty where the check has none.
struct DocumentedField {
  std::string name;
  std::string type;  // as the text report writes it: "A(30)", "Integer"
  std::string mermaid_type;  // one word: "String", "Integer"
  bool required = false;
  std::string default_value;
  std::string minimum;
  std::string maximum;
  std::string picture;
  std::string lookup;  // "parts.db (help)"
  std::string description;  // one line
};

struct DocumentedIndex {
  std::string name;  // "(primary key)" for a Paradox primary index, which has no name
  std::vector<std::string> fields;  // the key expression alone for an expression index
  std::string options;  // "Primary, Unique"
};

// A referential-integrity link from this table (the dependent) to its master.
struct DocumentedForeignKey {
  std::string name;
  std::vector<std::string> fields;
  std::string master;  // the master's name in the Tables List when it is listed, else its file name
  std::vector<std::string> master_fields;
  std::string update_rule;  // "Cascade" or "Restrict"
  std::string delete_rule;
};

struct DocumentedTable {
  std::string name;
  std::string left_out;  // why the table could not be read; then it has nothing else
  std::vector<DocumentedField> fields;
  std::vector<DocumentedIndex> indexes;
  std::vector<DocumentedForeignKey> foreign_keys;
  std::vector<std::string> dependents;  // tables with a link to this one
  std::vector<std::string> notes;
  std::string code_page;  // "850 (the header's code page)"; empty where the text is Unicode
  std::string description;  // one line
  bool field_descriptions = false;  // whether a field has a description
};

// A saved query of the database.
struct DocumentedView {
  std::string name;
  std::string sql;      // as the source writes it
  std::string created;  // "Yes", or "No: " and why not
};

// What the Markdown and HTML documentation show: the same tables as the text report, with their
// checks and links.
struct DocumentedDatabase {
  std::string source_name;
  std::string source_path;
  std::string stamp;
  std::vector<std::string> linked_tables;  // "name: target", Access databases only
  std::vector<DocumentedTable> tables;
  // When set, the tables' `fields` are left empty and this makes those of table n as they are
  // written: the fields of a large database, held all at once, would take most of its memory.
  std::function<std::vector<DocumentedField>(std::size_t)> made_fields;
  std::vector<DocumentedView> views;

  // The listed table of that name (ignoring letter case), or null. Compares with every table:
  // a caller looking up many names builds a TableNameIndex once instead.
  const DocumentedTable* Find(const std::string& name) const;
  // The fields of table n: its own, or made now.
  std::vector<DocumentedField> FieldsOf(std::size_t table) const;
};

// The listed tables by name, ignoring letter case, for lookups in loops over all tables. It
// holds positions: valid while the database's list of tables stays as it was.
class TableNameIndex {
 public:
  explicit TableNameIndex(const DocumentedDatabase& database);

  // The first listed table of that name, or null, as DocumentedDatabase::Find.
  const DocumentedTable* Find(std::string_view name) const;

 private:
  const DocumentedDatabase& m_database;
  std::unordered_map<std::string, std::size_t> m_first;  // lower-case name -> position
};

// How the documented database's snapshot is read: every table, even after one that cannot be
// read, and the masters the links point to that are not listed tables (those are named from the
// tables).
inline constexpr engine::SnapshotReading kDocumentedReading{.masters = true, .listed_masters = false,
                                                            .past_failure = true, .views = true};

// The snapshot's tables, in its order. A link's master fields are named from the listed tables,
// else from the snapshot's masters; a master that cannot be read gives "field n". A table that
// could not be read keeps its name and the reason. Fields that the outputs give another column
// name have a note saying so.
DocumentedDatabase DocumentDatabase(const std::string& source_name, const std::string& source_path,
                                    const engine::DatabaseSnapshot& snapshot, const std::string& stamp);
// The same, keeping the snapshot to make each table's fields when they are written (see
// DocumentedDatabase::made_fields).
DocumentedDatabase DocumentDatabase(const std::string& source_name, const std::string& source_path,
                                    engine::DatabaseSnapshot&& snapshot, const std::string& stamp);

}  // namespace orvinel::report
