#include "engine/dbi.h"

#include <memory>
#include <string>

#include "engine/dbi_cursor.h"
#include "engine/table_reader.h"

namespace orvinel::engine {
namespace {

// Runs an engine call's body: its own errors become the status, kept for Check.
template <typename Body>
DBIResult Guarded(Body body) {
  try {
    ClearPendingError();
    body();
    return DBIERR_NONE;
  } catch (const EDBEngineError& error) {
    return SetPendingError(error);
  }
}

template <typename List>
DBIResult OpenList(hDBIDb database, const char* table_name, hDBICur& cursor, List TableStructure::*member) {
  cursor = nullptr;
  if (database == nullptr || table_name == nullptr) return DBIERR_INVALIDPARAM;
  return Guarded([&] {
    auto list = std::make_unique<DbiCursor>();
    list->content = (*ReadTableStructure(*database, table_name, ttDefault)).*member;
    cursor = list.release();
  });
}

template <typename Record>
DBIResult NextRecord(hDBICur cursor, Record* record) {
  if (cursor == nullptr || record == nullptr) return DBIERR_INVALIDPARAM;
  auto* list = std::get_if<std::vector<Record>>(&cursor->content);
  if (list == nullptr) return DBIERR_INVALIDPARAM;
  if (cursor->position >= list->size()) return DBIERR_EOF;
  *record = (*list)[cursor->position++];
  return DBIERR_NONE;
}

}  // namespace

DBIResult DbiGetDatabaseDesc(Session& session, const char* database_name, DBDesc& description) {
  if (database_name == nullptr) return DBIERR_INVALIDPARAM;
  return Guarded([&] {
    const auto alias = session.FindAlias(database_name);
    if (!alias) throw EDBEngineError(DBIERR_UNKNOWNDB, {{"Alias", database_name}});
    description = DBDesc{};
    CopyText(description.szName, alias->name);
    // An alias of a database held in one file names that file.
    CopyText(description.szPhyName, (alias->database_file.empty() ? alias->path : alias->database_file).string());
    CopyText(description.szDbType, alias->type);
  });
}

DBIResult DbiGetCursorProps(hDBICur cursor, CURProps& properties) {
  if (cursor == nullptr) return DBIERR_INVALIDPARAM;
  const auto* table = std::get_if<DbiCursor::TableCursor>(&cursor->content);
  if (table == nullptr) return DBIERR_INVALIDPARAM;
  properties = table->properties;
  return DBIERR_NONE;
}

DBIResult DbiOpenRintList(hDBIDb database, const char* table_name, const char*, hDBICur& cursor) {
  return OpenList(database, table_name, cursor, &TableStructure::constraints);
}

DBIResult DbiOpenVchkList(hDBIDb database, const char* table_name, const char*, hDBICur& cursor) {
  return OpenList(database, table_name, cursor, &TableStructure::validity_checks);
}

DBIResult DbiSetToBegin(hDBICur cursor) {
  if (cursor == nullptr) return DBIERR_INVALIDPARAM;
  cursor->position = 0;
  return DBIERR_NONE;
}

DBIResult DbiGetNextRecord(hDBICur cursor, DBILockType, RINTDesc* record, RECProps*) {
  return NextRecord(cursor, record);
}

DBIResult DbiGetNextRecord(hDBICur cursor, DBILockType, VCHKDesc* record, RECProps*) {
  return NextRecord(cursor, record);
}

DBIResult DbiCloseCursor(hDBICur& cursor) {
  if (cursor == nullptr || cursor->owned_by_table) return DBIERR_INVALIDPARAM;
  delete cursor;
  cursor = nullptr;
  return DBIERR_NONE;
}

}  // namespace orvinel::engine
