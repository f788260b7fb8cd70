#pragma once

// What the whole-table targets share: a folder of table files read as the program reads it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "engine/dbi.h"
#include "engine/dbi_errors.h"
#include "engine/record_reader.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/table_files.h"

namespace orvinel::testing {

// Promises the writers of scripts rely on: text is UTF-8, an undecodable value says why, dates
// are calendar dates, times lie within the day.
inline void CheckFuzzedValue(const engine::FieldValue& value) {
  using Kind = engine::FieldValue::Kind;
  if (value.kind == Kind::text && !IsValidUtf8(value.text)) std::abort();
  if (value.kind == Kind::invalid && value.text.empty()) std::abort();
  if ((value.kind == Kind::date || value.kind == Kind::timestamp) &&
      (value.date.month < 1 || value.date.month > 12 || value.date.day < 1 || value.date.day > 31)) {
    std::abort();
  }
  if ((value.kind == Kind::time || value.kind == Kind::timestamp) &&
      (value.millisecond < 0 || value.millisecond >= 86'400'000)) {
    std::abort();
  }
}

inline bool HasExtension(const std::string& name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char c = name[name.size() - extension.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != extension[i]) return false;
  }
  return true;
}

// Opens one table through the table object as the generators do, reads its fields, indexes,
// notes, referential-integrity and validity-check lists, then every value of every live record.
// The engine's errors are a normal outcome for damaged files; a damaged value spoils only itself.
inline void ReadWholeTable(engine::Session& session, const std::string& database, const std::string& table_name) {
  using namespace orvinel::engine;
  try {
    TTable table(session);
    table.DatabaseName = database;
    table.TableName = table_name;
    const OpenedTable opened(table);
    table.FieldDefs.Update();
    table.IndexDefs.Update();
    table.Notes();
    CURProps properties;
    Check(DbiGetCursorProps(table.Handle(), properties));
    hDBICur list = nullptr;
    if (DbiOpenRintList(table.DBHandle(), table_name.c_str(), nullptr, list) == DBIERR_NONE) {
      DbiSetToBegin(list);
      RINTDesc constraint;
      while (DbiGetNextRecord(list, dbiNOLOCK, &constraint, nullptr) == DBIERR_NONE) {
        if (constraint.iFldCount > DBIMAXFLDSINKEY) std::abort();
      }
      DbiCloseCursor(list);
    }
    if (DbiOpenVchkList(table.DBHandle(), table_name.c_str(), nullptr, list) == DBIERR_NONE) {
      DbiSetToBegin(list);
      VCHKDesc check;
      while (DbiGetNextRecord(list, dbiNOLOCK, &check, nullptr) == DBIERR_NONE) {
      }
      DbiCloseCursor(list);
    }
    const auto reader = OpenRecordReader(*table.DBHandle(), table_name, ttDefault);
    const int fields = static_cast<int>(reader->Fields().size());
    FieldValue value;
    while (reader->Next()) {
      for (int field = 0; field < fields; ++field) {
        try {
          reader->ReadValue(field, value);
        } catch (const EDBEngineError&) {
          continue;
        }
        CheckFuzzedValue(value);
      }
    }
  } catch (const EDBEngineError&) {
  }
}

// Lists the folder as the program lists a source and reads each table whose name ends in
// `extension` (lower case, with its dot). What the session keeps of the folder ends with it, so an
// input frees all it allocated (libFuzzer runs an input that did not a second time, looking for a
// leak).
inline void ReadFolderTables(const std::filesystem::path& folder, std::string_view extension) {
  engine::Session session(folder / "no-alias-file");
  const std::string database = folder.string() + "/";
  std::vector<std::string> names;
  try {
    session.GetTableNames(database, "*.*", true, false, names);
  } catch (const engine::EDBEngineError&) {
    return;
  }
  for (const auto& name : names) {
    if (HasExtension(name, extension)) ReadWholeTable(session, database, name);
  }
}

}  // namespace orvinel::testing
