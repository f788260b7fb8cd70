#include "engine/table_reader.h"

#include <algorithm>
#include <vector>

#include "engine/dbi_errors.h"
#include "engine/drivers.h"
#include "engine/record_reader.h"
#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

constexpr std::size_t kKeptLocations = 16;

// The driver that reads the table in `file`: the database file's family, else the one the table
// type names, else the one of the file's extension, else the database's default family.
const Driver& DriverOf(const DbiDatabase& database, const std::filesystem::path& file, TTableType type) {
  if (database.file_driver != nullptr) return *database.file_driver;
  if (type != ttDefault) return database.drivers->ForTableType(type);
  if (const Driver* driver = database.drivers->ForTableFile(file)) return *driver;
  return database.drivers->DirectoryDriverNamed(database.default_driver);
}

}  // namespace

std::filesystem::path LocateTable(const DbiDatabase& database, const std::string& table_name, TTableType type) {
  // The tables of a database file live inside it; the file and the table name make the table's
  // path.
  if (database.file_driver != nullptr) return database.database_file / table_name;
  // A name is a file of the database's directory, never a path that leads elsewhere.
  const bool file_name = !table_name.empty() && table_name.find('/') == std::string::npos;
  auto& recent = database.recent_locations;
  if (file_name) {
    const auto kept = std::find_if(recent.begin(), recent.end(), [&](const DbiDatabase::Location& location) {
      return location.type == type && location.table_name == table_name;
    });
    if (kept != recent.end()) {
      std::rotate(recent.begin(), kept, std::next(kept));
      return recent.front().file;
    }
  }
  std::vector<std::string> candidates{table_name};
  if (std::filesystem::path(table_name).extension().empty()) {
    const DriverRegistry& drivers = *database.drivers;
    const Driver& family =
        type == ttDefault ? drivers.DirectoryDriverNamed(database.default_driver) : drivers.ForTableType(type);
    candidates = {table_name + family.TableExtension()};
    // Constraints name their other table without extension: in a directory of tables of several
    // families that name may be another family's table.
    for (const auto& other : drivers.All()) {
      if (type == ttDefault && other.get() != &family && other->ResolvesNamesWithoutExtension()) {
        candidates.push_back(table_name + other->TableExtension());
      }
    }
  }
  if (file_name) {
    for (const auto& candidate : candidates) {
      if (auto found = FindFileIgnoringCase(database.directory, candidate, database.options.listings)) {
        if (recent.size() == kKeptLocations) recent.pop_back();
        recent.insert(recent.begin(), {table_name, type, *found});
        return *found;
      }
    }
  }
  throw EDBEngineError(DBIERR_NOSUCHTABLE, {{"Table", (database.directory / candidates.front()).string()}});
}

namespace {

// Runs `read` with the driver of the table and what it keeps, and names the table in its error.
template <class Read>
auto WithDriver(const DbiDatabase& database, const std::filesystem::path& file, const std::string& table_name,
                TTableType type, Read read) {
  const Driver& driver = DriverOf(database, file, type);
  const TableRequest request{database.file_driver != nullptr ? database.database_file : file, table_name,
                             database.options, database.session_states->Of(driver), database.states.Of(driver)};
  try {
    return read(driver, request);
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
  auto kept = std::find_if(recent.begin(), recent.end(),
                           [&](const auto& entry) { return entry.first.native() == file.native(); });
  if (kept == recent.end()) {
    auto structure = std::make_shared<const TableStructure>(WithDriver(
        database, file, table_name, type,
        [](const Driver& driver, const TableRequest& request) { return driver.ReadStructure(request); }));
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
  return WithDriver(database, LocateTable(database, table_name, type), table_name, type,
                    [](const Driver& driver, const TableRequest& request) { return driver.OpenRecords(request); });
}

}  // namespace orvinel::engine
