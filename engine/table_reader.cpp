#include "engine/table_reader.h"

#include <algorithm>
#include <vector>

#include "common/ascii_text.h"
#include "engine/access/access_table.h"
#include "engine/ascii/ascii_records.h"
#include "engine/ascii/ascii_table.h"
#include "engine/dbase/dbase_records.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_records.h"
#include "engine/paradox/paradox_table.h"
#include "engine/record_reader.h"
#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

enum class Family { paradox, dbase, ascii };

Family FamilyOf(const std::string& driver) {
  if (driver == "DBASE" || driver == "FOXPRO") return Family::dbase;
  if (driver == "ASCIIDRV") return Family::ascii;
  return Family::paradox;
}

Family FamilyOf(const std::filesystem::path& file, TTableType type, const std::string& default_driver) {
  switch (type) {
    case ttParadox: return Family::paradox;
    case ttDBase:
    case ttFoxPro: return Family::dbase;
    case ttASCII: return Family::ascii;
    case ttDefault: break;
  }
  const std::string extension = UpperAscii(file.extension().string());
  if (extension == ".DB") return Family::paradox;
  if (extension == ".DBF") return Family::dbase;
  if (extension == ".TXT") return Family::ascii;
  return FamilyOf(default_driver);
}

std::string DefaultExtension(Family family) {
  switch (family) {
    case Family::dbase: return ".DBF";
    case Family::ascii: return ".TXT";
    case Family::paradox: break;
  }
  return ".DB";
}

}  // namespace

std::filesystem::path LocateTable(const DbiDatabase& database, const std::string& table_name, TTableType type) {
  // The tables of an Access database live inside its file; the file and the table name make
  // the table's path.
  if (!database.access_file.empty()) return database.access_file / table_name;
  std::vector<std::string> candidates{table_name};
  if (std::filesystem::path(table_name).extension().empty()) {
    const Family family = type == ttDefault ? FamilyOf(database.default_driver) : FamilyOf("", type, "");
    candidates = {table_name + DefaultExtension(family)};
    // Constraints name their other table without extension: in a directory of Paradox and
    // dBASE tables that name may be the other family's table.
    for (const Family other : {Family::paradox, Family::dbase}) {
      if (type == ttDefault && other != family) candidates.push_back(table_name + DefaultExtension(other));
    }
  }
  // A name is a file of the database's directory, never a path that leads elsewhere.
  if (!table_name.empty() && table_name.find('/') == std::string::npos) {
    for (const auto& candidate : candidates) {
      if (auto found = FindFileIgnoringCase(database.directory, candidate)) return *found;
    }
  }
  throw EDBEngineError(DBIERR_NOSUCHTABLE, {{"Table", (database.directory / candidates.front()).string()}});
}

namespace {

// Calls the reader of the table's family (`access` for a table of an Access database) and names
// the table in the reader's error.
template <class Access, class Dbase, class Ascii, class Paradox>
auto WithDriver(const DbiDatabase& database, const std::filesystem::path& file, TTableType type, Access access,
                Dbase dbase, Ascii ascii, Paradox paradox) {
  try {
    if (!database.access_file.empty()) return access();
    switch (FamilyOf(file, type, database.default_driver)) {
      case Family::dbase: return dbase();
      case Family::ascii: return ascii();
      case Family::paradox: break;
    }
    return paradox();
  } catch (const EDBEngineError& error) {
    throw error.WithContext("Table", file.string());
  }
}

}  // namespace

std::shared_ptr<const TableStructure> ReadTableStructure(const DbiDatabase& database, const std::string& table_name,
                                                         TTableType type) {
  constexpr std::size_t kKeptStructures = 16;
  const std::filesystem::path file = LocateTable(database, table_name, type);
  auto& recent = database.recent_structures;
  auto kept = std::find_if(recent.begin(), recent.end(), [&](const auto& entry) { return entry.first == file; });
  if (kept == recent.end()) {
    auto structure = std::make_shared<const TableStructure>(WithDriver(
        database, file, type, [&] { return ReadAccessTable(database.access_file, table_name); },
        [&] { return ReadDbaseTable(file, database.options, &database.dbase_parts); },
        [&] { return ReadAsciiTable(file, database.options); },
        [&] { return ReadParadoxTable(file, database.options); }));
    if (database.warnings != nullptr) {
      for (const auto& warning : structure->warnings) database.warnings->Add(warning);
    }
    if (recent.size() == kKeptStructures) recent.pop_back();
    recent.emplace_back(file, std::move(structure));
    kept = std::prev(recent.end());
  }
  std::rotate(recent.begin(), kept, std::next(kept));
  return recent.front().second;
}

std::unique_ptr<RecordReader> OpenRecordReader(const DbiDatabase& database, const std::string& table_name,
                                               TTableType type) {
  const std::filesystem::path file = LocateTable(database, table_name, type);
  using Reader = std::unique_ptr<RecordReader>;
  return WithDriver(
      database, file, type, [&]() -> Reader { return OpenAccessRecords(database.access_file, table_name); },
      [&]() -> Reader { return OpenDbaseRecords(file, database.options); },
      [&]() -> Reader { return OpenAsciiRecords(file, database.options); },
      [&]() -> Reader { return OpenParadoxRecords(file, database.options); });
}

}  // namespace orvinel::engine
