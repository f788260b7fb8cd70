/*
 * Copies the structure of tables (fields, indexes, value checks, links, notes) into snapshot
 * values that hold it apart from the table object. A failed table read is stored in its snapshot
 * instead of thrown, and ThrowIfUnread raises it when a caller needs the data. A database reading
 * drives one TTable through the names in order, then looks up the masters, which it finds from the
 * links of the tables already read. The last part works on field lists alone: it gives fields
 * whose names differ only in letter case distinct column names, and carries those names into the
 * index definitions.
 */
#include "engine/database_snapshot.h"

#include <algorithm>
#include <set>

#include "common/base_name.h"
#include "engine/dbi.h"
#include "engine/list_cursor.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/table_files.h"
#include <string_view>
#include "common/ascii_text.h"

namespace orvinel::engine {
namespace {

// Raises the error a table object's field list gives for a number outside it.
void CheckFieldNumber(int number, std::size_t count, const std::string& path) {
  // Field numbers count from 1: with 3 fields, 1 to 3 pass, while 0 and 4 raise. The test against
  // 1 matters for 0, which would pass the upper bound and then index the element before the first.
  // An empty list refuses every number.
  if (number >= 1 && static_cast<std::size_t>(number) <= count) return;
  throw EDBEngineError(DBIERR_INVALIDPARAM, {{"Table", path}},
                       "field number " + std::to_string(number) + " is not one of the table's " +
                           std::to_string(count) + " fields");
}

// The flag alone decides whether there is a value, so a check that is present but blank stays
// distinct from an absent one (nullopt).
std::optional<std::string> CheckValue(std::uint16_t present, const char (&value)[DBIMAXVCHKLEN + 1]) {
  if (present == 0) return std::nullopt;
  return FieldValueToText(value);
}

FieldCheck CheckOf(const VCHKDesc& check) {
  return {check.iFldNum,
          check.bRequired != 0,
          CheckValue(check.bHasMinVal, check.aMinVal),
          CheckValue(check.bHasMaxVal, check.aMaxVal),
          CheckValue(check.bHasDefVal, check.aDefVal),
          FixedText(check.szPict),
          check.elkupType,
          FixedText(check.szLkupTblName)};
}

TableLink LinkOf(const RINTDesc& constraint) {
  // The link keeps the field count as the descriptor gives it, but the two field lists stop at
  // DBIMAXFLDSINKEY, the room the descriptor's arrays have. Loops over the lists must therefore go
  // by their own size. Both are cut at the same length, so positions still correspond.
  const auto kept = std::min<std::size_t>(constraint.iFldCount, DBIMAXFLDSINKEY);
  return {constraint.iRintNum,
          FixedText(constraint.szRintName),
          constraint.eType,
          FixedText(constraint.szTblName),
          constraint.eModOp,
          constraint.eDelOp,
          constraint.iFldCount,
          std::vector<std::uint16_t>(constraint.aiThisTabFld, constraint.aiThisTabFld + kept),
          std::vector<std::uint16_t>(constraint.aiOthTabFld, constraint.aiOthTabFld + kept)};
}

// Record cannot be deduced, so the caller names it, and it must be the descriptor type that the
// list from `open` delivers: VCHKDesc for DbiOpenVchkList, RINTDesc for DbiOpenRintList.
template <typename Record, typename Visit>
void ForEachListed(DBIResult (*open)(hDBIDb, const char*, const char*, hDBICur&), TTable& table, Visit visit) {
  ListCursor list;
  Check(open(table.DBHandle(), table.TableName.c_str(), nullptr, list.Handle()));
  ForEachListRecord<Record>(list, visit);
}

// The table must already be open. The snapshot is filled step by step, so an exception leaves it
// half filled; ReadTable discards it then.
void ReadOpenTable(TTable& table, TableSnapshot& snapshot) {
  table.FieldDefs.Update();
  table.IndexDefs.Update();
  CURProps properties;
  Check(DbiGetCursorProps(table.Handle(), properties));
  snapshot.path = table.TablePath();
  snapshot.driver = properties.szTableType;
  snapshot.fields.assign(table.FieldDefs.begin(), table.FieldDefs.end());
  snapshot.indexes.assign(table.IndexDefs.begin(), table.IndexDefs.end());
  // The cursor's counts tell whether a list has anything in it, so a table without checks or links
  // opens no list cursor.
  if (properties.iValChecks != 0) {
    ForEachListed<VCHKDesc>(DbiOpenVchkList, table,
                            [&](const VCHKDesc& check) { snapshot.checks.push_back(CheckOf(check)); });
  }
  if (properties.iRefIntChecks != 0) {
    ForEachListed<RINTDesc>(DbiOpenRintList, table,
                            [&](const RINTDesc& constraint) { snapshot.links.push_back(LinkOf(constraint)); });
  }
  snapshot.notes = table.Notes();
  snapshot.text_code_page = table.CodePage();
}

TableSnapshot ReadTable(TTable& table) {
  TableSnapshot snapshot;
  try {
    const OpenedTable open(table);
    ReadOpenTable(table, snapshot);
  } catch (...) {
    // Drops whatever was read before the failure, so a snapshot with an error never carries
    // partial fields or links.
    snapshot = {};
    snapshot.error = std::current_exception();
  }
  // Set after the catch block, which resets the snapshot, so that a failed table can still be told
  // by its name.
  snapshot.name = table.TableName;
  snapshot.type = table.TableType;
  return snapshot;
}

// `listed`: the tables read without error, by path.
MasterSnapshot ReadMaster(TTable& master, const std::string& file_name,
                          const std::map<std::string, const TableSnapshot*>& listed) {
  MasterSnapshot snapshot;
  master.TableName = file_name;
  // A listed master needs no second read.
  if (const auto found = listed.find(master.TablePath()); found != listed.end()) {
    snapshot.path = found->first;
    for (const auto& field : found->second->fields) snapshot.field_names.push_back(field.Name);
    snapshot.indexes = found->second->indexes;
    return snapshot;
  }
  // A listed table whose own read failed also comes here, since `listed` leaves it out: it is
  // tried again, and the master records its own error.
  try {
    const OpenedTable open(master);
    master.FieldDefs.Update();
    snapshot.path = master.TablePath();
    for (const auto& field : master.FieldDefs) snapshot.field_names.push_back(field.Name);
    master.IndexDefs.Update();
    snapshot.indexes.assign(master.IndexDefs.begin(), master.IndexDefs.end());
  } catch (...) {
    // Field names may be complete when the indexes fail, so both are cleared; the path stays if it
    // was already found.
    snapshot.field_names.clear();
    snapshot.indexes.clear();
    snapshot.error = std::current_exception();
  }
  return snapshot;
}

void ReadMasters(TTable& master, DatabaseSnapshot& snapshot, bool listed_masters) {
  // Holds pointers to elements of snapshot.tables, so that vector must not grow or be reordered
  // while the masters are read.
  std::map<std::string, const TableSnapshot*> listed;
  for (const auto& table : snapshot.tables) {
    if (!table.error) listed.emplace(table.path, &table);
  }
  std::set<std::string> left_out;  // listed masters, when they are not kept
  for (const auto& table : snapshot.tables) {
    for (const auto& link : table.links) {
      // In such a link this table is itself the master, and the other table is no master to look
      // up.
      if (link.side == rintMASTER) continue;
      const std::string file_name = ExtractFileName(link.other_table);
      // Many tables may link to one master; it is handled once per file name, even when its read
      // failed.
      if (snapshot.masters.contains(file_name) || left_out.contains(file_name)) continue;
      if (!listed_masters) {
        master.TableName = file_name;
        if (listed.contains(master.TablePath())) {
          left_out.insert(file_name);
          continue;
        }
      }
      snapshot.masters.emplace(file_name, ReadMaster(master, file_name, listed));
    }
  }
}

}  // namespace

void TableSnapshot::ThrowIfUnread() const {
  if (error) std::rethrow_exception(error);
}

// The name is a reference into this snapshot. An unread snapshot has no fields, so every number
// raises the invalid-parameter error here; call ThrowIfUnread first to get the real cause.
const std::string& TableSnapshot::FieldName(int number) const {
  CheckFieldNumber(number, fields.size(), path);
  return fields[static_cast<std::size_t>(number - 1)].Name;
}

void MasterSnapshot::ThrowIfUnread() const {
  if (error) std::rethrow_exception(error);
}

const std::string& MasterSnapshot::FieldName(int number) const {
  CheckFieldNumber(number, field_names.size(), path);
  return field_names[static_cast<std::size_t>(number - 1)];
}

// Null when no link led to that file name, when masters were not read, or when the master is a
// listed table and the reading left those out.
const MasterSnapshot* DatabaseSnapshot::Master(const std::string& file_name) const {
  const auto found = masters.find(file_name);
  return found == masters.end() ? nullptr : &found->second;
}

TableSnapshot ReadTableSnapshot(Session& session, const std::string& database_name, const std::string& table_name) {
  TTable table(session);
  table.DatabaseName = database_name;
  table.TableName = table_name;
  return ReadTable(table);
}

DatabaseSnapshot ReadDatabaseSnapshot(Session& session, const std::string& database_name,
                                      const std::vector<std::string>& table_names, const SnapshotReading& reading) {
  DatabaseSnapshot snapshot;
  // One listing of the folder serves the whole reading: tables, their files and their masters.
  std::optional<DirectoryListings::Hold> folder;
  try {
    const auto database = session.OpenDatabase(database_name);
    folder.emplace(database->options.listings, database->directory);
  } catch (const EDBEngineError&) {
    // The first table's read tells why the database cannot be opened.
  }
  TTable table(session);
  table.DatabaseName = database_name;
  try {
    // A failure here is kept apart from the tables' errors and does not stop their reading.
    snapshot.linked_tables = table.LinkedTables();
  } catch (...) {
    snapshot.linked_tables_error = std::current_exception();
  }
  snapshot.tables.reserve(table_names.size());
  for (const auto& name : table_names) {
    table.TableName = name;
    snapshot.tables.push_back(ReadTable(table));
    // The run that this snapshot serves ends at that table: nothing after it is read, masters neither.
    if (snapshot.tables.back().error && !reading.past_failure) return snapshot;
  }
  // Must come after the loop, as it needs the links of all tables. It reuses the same TTable and
  // changes its TableName.
  if (reading.masters) ReadMasters(table, snapshot, reading.listed_masters);
  return snapshot;
}

namespace {

std::vector<std::string> NamesOf(const std::vector<TFieldDef>& fields) {
  std::vector<std::string> names;
  names.reserve(fields.size());
  for (const auto& field : fields) names.push_back(field.Name);
  return names;
}

// These overloads let AnyFoldedTwins take plain names or field definitions without first copying
// the names out.
const std::string& NameOf(const std::string& name) { return name; }
const std::string& NameOf(const TFieldDef& field) { return field.Name; }

// Whether two of the names (of fields) are the same, ASCII letter case aside: most tables have
// none, and their names are the columns' as they are.
template <typename Named>
bool AnyFoldedTwins(const std::vector<Named>& names) {
  std::vector<std::string> folded;
  folded.reserve(names.size());
  for (const auto& name : names) folded.push_back(LowerAscii(NameOf(name)));
  // Sorted as views of the folded names: the same order, without moving the strings.
  std::vector<std::string_view> sorted(folded.begin(), folded.end());
  std::sort(sorted.begin(), sorted.end());
  // Sorting brings equal names together, so comparing neighbours is enough: ID, Name, id becomes
  // id, id, name.
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

}  // namespace

// The first field of each folded name keeps its name; later ones get the lowest free suffix from
// 2. For Name, NAME, name_2 the second field skips NAME_2, which the third owns, and becomes
// NAME_3; the result is Name, NAME_3, name_2.
std::vector<std::string> TargetColumnNames(const std::vector<std::string>& field_names) {
  if (!AnyFoldedTwins(field_names)) return field_names;
  std::set<std::string> own_names;  // folded, so that a made name never takes a later field's
  for (const auto& name : field_names) own_names.insert(LowerAscii(name));
  std::set<std::string> given;
  std::vector<std::string> columns;
  columns.reserve(field_names.size());
  for (const auto& name : field_names) {
    std::string column = name;
    if (given.contains(LowerAscii(name))) {
      for (int suffix = 2;; ++suffix) {
        column = name + "_" + std::to_string(suffix);
        const std::string folded = LowerAscii(column);
        if (!given.contains(folded) && !own_names.contains(folded)) break;
      }
    }
    // Made names are recorded too, so A, a, A gives A, a_2, A_3 rather than a second a_2 in
    // another case.
    given.insert(LowerAscii(column));
    columns.push_back(std::move(column));
  }
  return columns;
}

std::vector<std::string> TargetColumnNames(const std::vector<TFieldDef>& fields) {
  if (!AnyFoldedTwins(fields)) return NamesOf(fields);
  return TargetColumnNames(NamesOf(fields));
}

TableSnapshot WithTargetColumnNames(const TableSnapshot& table) {
  const std::vector<std::string> columns = TargetColumnNames(table.fields);
  TableSnapshot target = table;
  bool renamed = false;
  for (std::size_t field = 0; field < columns.size(); ++field) {
    renamed = renamed || columns[field] != table.fields[field].Name;
    target.fields[field].Name = columns[field];
  }
  if (!renamed) return target;
  // An index names its fields by name: the first field of that exact name is the one meant.
  const auto column_of = [&](const std::string& name) {
    // Searches the original table, since the target's fields already bear their new names. The
    // comparison is exact: with fields A and a, an index on a moves to a_2 while one on A stays. A
    // name that matches no field is kept.
    for (std::size_t field = 0; field < columns.size(); ++field) {
      if (table.fields[field].Name == name) return columns[field];
    }
    return name;
  };
  for (auto& index : target.indexes) {
    if (index.FieldNames.empty()) continue;
    // A copy, because the index's own list is cleared before AddField builds it again in the same
    // order.
    const std::vector<std::string> names = index.FieldNames;
    index.Fields.clear();
    index.FieldNames.clear();
    for (const auto& name : names) index.AddField(column_of(name));
  }
  return target;
}

// Gives one note per renamed field, numbered from 1: ID, Name, id yields a single note, that field
// 3 id is column id_2.
std::vector<std::string> RenamedColumnNotes(const std::vector<TFieldDef>& fields) {
  std::vector<std::string> notes;
  if (!AnyFoldedTwins(fields)) return notes;
  const std::vector<std::string> columns = TargetColumnNames(fields);
  for (std::size_t field = 0; field < columns.size(); ++field) {
    if (columns[field] == fields[field].Name) continue;
    notes.push_back("Field " + std::to_string(field + 1) + " " + fields[field].Name + " is column " + columns[field] +
                    ": an earlier field has the same name (letter case aside).");
  }
  return notes;
}

}  // namespace orvinel::engine
