#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/dbi_errors.h"
#include "engine/dbi_types.h"
#include "engine/field_types.h"
#include "engine/row_reading.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

class Session;

// A field's validity check; values as a person types them, present where the check has them.
struct FieldCheck {
  int field_number = 0;  // from 1, as stored: it may name no field of the table
  bool required = false;
  std::optional<std::string> minimum;
  std::optional<std::string> maximum;
  std::optional<std::string> default_value;
  std::string picture;
  LKUPType lookup_type = lkupNONE;  // as stored: it may be a value without a name
  std::string lookup_table;         // the lookup table's path
};

// A referential-integrity constraint, from this table's side.
struct TableLink {
  std::uint16_t number = 0;
  std::string name;
  RINTType side = rintMASTER;  // rintMASTER: the other table depends on this one
  std::string other_table;     // the other table's full path
  RINTQual update_rule = rintRESTRICT;
  RINTQual delete_rule = rintRESTRICT;
  std::uint16_t field_count = 0;       // as stored: the lists below keep at most DBIMAXFLDSINKEY numbers
  std::vector<std::uint16_t> fields;   // this table's field numbers, from 1
  std::vector<std::uint16_t> other_fields;
};

// One table as the generators see it. A table that cannot be read keeps its name and type and the
// error the read raised; everything else stays empty.
struct TableSnapshot {
  std::string name;  // as listed, or as migration settings name it in the target
  TTableType type = ttDefault;
  std::string path;    // the file the engine reads, for messages
  std::string driver;  // PARADOX, DBASE, FOXPRO, ASCIIDRV or MSACCESS
  std::vector<TFieldDef> fields;
  std::vector<TIndexDef> indexes;
  std::vector<FieldCheck> checks;
  std::vector<TableLink> links;
  // What the driver could not put into the values above, one sentence each.
  std::vector<std::string> notes;
  TextCodePage text_code_page;  // code page 0 where the text is kept in Unicode
  std::exception_ptr error;
  // What the source says the table holds, and each field (one per field, in field order); empty
  // texts when it says nothing.
  std::string description;
  std::vector<std::string> field_descriptions;
  // What migration settings made of the table: the name the source lists it by when they rename
  // it (empty: `name`), and how its rows are read.
  std::string source_name;
  RowReading rows;

  // Raises the read's error, if it failed.
  void ThrowIfUnread() const;
  const std::string& SourceName() const { return source_name.empty() ? name : source_name; }
  // The name of field `number` (from 1); EDBEngineError naming the table for a number outside its fields.
  const std::string& FieldName(int number) const;
};

// A table that links point to, read for its field names and indexes.
struct MasterSnapshot {
  std::string path;
  std::vector<std::string> field_names;
  std::vector<TIndexDef> indexes;
  std::exception_ptr error;  // why it cannot be read (outside the source, damaged ...)

  void ThrowIfUnread() const;
  const std::string& FieldName(int number) const;
};

// The structure of the chosen tables of a database, read once; plain values, no open files.
struct DatabaseSnapshot {
  std::vector<std::string> linked_tables;  // "name: target", Access databases only
  std::exception_ptr linked_tables_error;  // the database could not be opened to list them
  std::vector<TableSnapshot> tables;       // in the order asked for
  // Each table a link points to, by the file name the link gives (without its directory), when
  // asked for.
  std::map<std::string, MasterSnapshot> masters;
  std::vector<ViewDefinition> views;  // the database's saved queries, when asked for

  // The master a link names by this file name; null when the masters were not read.
  const MasterSnapshot* Master(const std::string& file_name) const;
};

// What a snapshot reads besides the tables asked for.
struct SnapshotReading {
  bool masters = false;  // every table a dependent link points to, listed or not
  // With `masters`, whether a master that is one of the listed tables is kept in `masters` too;
  // a reader that looks such a master up among the tables leaves it out and keeps less.
  bool listed_masters = true;
  // The tables after one that cannot be read; without it that table is the last entry, and its
  // error ends the reading as it would end a run.
  bool past_failure = false;
  bool views = false;  // the database's saved queries
};

// Reads one table of the database (an alias, a directory or an Access file) through a table object
// of its own; its error stays with it.
TableSnapshot ReadTableSnapshot(Session& session, const std::string& database_name, const std::string& table_name);

// Reads the tables of the database (an alias, a directory or an Access file) through the engine's
// table objects. A table's error stays with its entry; nothing is raised.
DatabaseSnapshot ReadDatabaseSnapshot(Session& session, const std::string& database_name,
                                      const std::vector<std::string>& table_names, const SnapshotReading& reading = {});

// The column names the outputs give a table's fields, in field order. Servers differ in whether
// letter case tells names apart, so names are told apart ignoring ASCII case for every target:
// the first field of a name keeps it, and each later field whose name is taken gets "_2", "_3" ...
// appended, the first number whose name no field of the table has or was given.
std::vector<std::string> TargetColumnNames(const std::vector<std::string>& field_names);
std::vector<std::string> TargetColumnNames(const std::vector<TFieldDef>& fields);

// The table with its fields named as TargetColumnNames gives, and the index fields that named a
// renamed field by its exact name naming its column.
TableSnapshot WithTargetColumnNames(const TableSnapshot& table);

// One sentence per field whose column name differs from its own ("Field 3 Point_ID is column
// Point_ID_2: an earlier field has the same name."), in field order.
std::vector<std::string> RenamedColumnNotes(const std::vector<TFieldDef>& fields);

}  // namespace orvinel::engine
