/*
 * Reads a table's structure through the session and hands out its parts, either for one call on a
 * closed table or from the copy that Open keeps. Open resolves the names, fills a cursor and the
 * field list, and holds the database until Close. While the table is open, changed names do not
 * alter the structure returned, though TablePath follows them.
 */
#include "engine/table.h"

#include "engine/dbi_cursor.h"
#include "engine/table_reader.h"

namespace orvinel::engine {

void TFieldDefs::Update() { m_items = m_table.Structure()->fields; }

void TIndexDefs::Update() { m_items = m_table.Structure()->indexes; }

const TField& TFields::operator[](int index) const {
  // A closed table has no fields, so any index throws here. The message counts from 1: index 5 of
  // a 5-field table is reported as field number 6.
  if (index < 0 || index >= Count()) {
    throw EDBEngineError(DBIERR_INVALIDPARAM, {{"Table", m_table.TablePath()}},
                         "field number " + std::to_string(index + 1) + " is not one of the table's " +
                             std::to_string(Count()) + " fields");
  }
  return m_items[static_cast<std::size_t>(index)];
}

TTable::TTable(Session& session) : m_session(session) {}

TTable::~TTable() = default;

std::shared_ptr<const TableStructure> TTable::Structure() {
  if (Active()) return m_structure;
  return ReadTableStructure(*m_session.OpenDatabase(DatabaseName), TableName, TableType);
}

std::string TTable::TablePath() {
  try {
    return LocateTable(*m_session.OpenDatabase(DatabaseName), TableName, TableType).string();
  } catch (const EDBEngineError&) {
    // Callers use this text in messages, so a failed lookup yields the bare name instead of a
    // second error.
    return TableName;
  }
}

std::vector<std::string> TTable::Notes() { return Structure()->notes; }

std::string TTable::Description() { return Structure()->description; }

std::vector<std::string> TTable::FieldDescriptions() { return Structure()->field_descriptions; }

TextCodePage TTable::CodePage() { return Structure()->text_code_page; }

std::vector<std::string> TTable::LinkedTables() { return m_session.GetLinkedTables(DatabaseName); }

void TTable::Open() {
  if (Active()) return;
  // Opening the database, reading the structure and locating the file may throw; they come before
  // the first change to a member, so a failure leaves the table closed.
  auto database = m_session.OpenDatabase(DatabaseName);
  auto kept = ReadTableStructure(*database, TableName, TableType);
  const TableStructure& structure = *kept;

  auto cursor = std::make_unique<DbiCursor>();
  cursor->owned_by_table = true;
  DbiCursor::TableCursor table;
  CopyText(table.properties.szName, LocateTable(*database, TableName, TableType).string());
  CopyText(table.properties.szTableType, structure.table_type);
  table.properties.iFields = static_cast<std::uint16_t>(structure.fields.size());
  table.properties.iIndexes = static_cast<std::uint16_t>(structure.indexes.size());
  table.properties.iValChecks = static_cast<std::uint16_t>(structure.validity_checks.size());
  table.properties.iRefIntChecks = static_cast<std::uint16_t>(structure.constraints.size());
  cursor->content = table;

  Fields.m_items.clear();
  for (const auto& field : structure.fields) Fields.m_items.push_back({field.Name});
  // Active tests this pointer, so it is set after the field list is complete.
  m_cursor = std::move(cursor);
  m_database = std::move(database);
  m_structure = std::move(kept);
}

void TTable::Close() {
  m_cursor.reset();
  m_database.reset();
  m_structure.reset();
  Fields.m_items.clear();
}

}  // namespace orvinel::engine
