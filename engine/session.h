#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/alias_file.h"
#include "engine/drivers.h"
#include "engine/engine_warnings.h"
#include "engine/table_files.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// An open database: an alias, a directory or a database file, with the settings its tables are
// read with.
struct DbiDatabase {
  std::string name;  // the alias name, or the path as given
  std::filesystem::path directory;
  std::string default_driver;  // the family of tables named without extension; empty: the default one
  DriverOptions options;
  std::vector<TableReading> table_readings;  // tables read otherwise than `options` say
  // The structures last read through this handle, most recent first. A handle serves one
  // operation (the session drops it at the next), and an operation asks for one table, and its
  // masters, many times in a row: it reads each once, and what it keeps does not grow with the
  // number of tables.
  mutable std::vector<std::pair<std::filesystem::path, std::shared_ptr<const TableStructure>>> recent_structures;
  // The files last found for table names, most recent first, kept alike: each table is looked up
  // in its directory once an operation.
  struct Location {
    std::string table_name;
    TTableType type = ttDefault;
    std::filesystem::path file;
  };
  mutable std::vector<Location> recent_locations;
  const DriverRegistry* drivers = nullptr;  // the session's
  // A database held in one file: that file and its family's driver; else empty and null.
  std::filesystem::path database_file;
  const Driver* file_driver = nullptr;
  // A directory's databases held in one file beside their tables' files (Visual FoxPro
  // containers), with their tables, found when first asked for.
  struct DatabaseBesideTables {
    const Driver* driver = nullptr;
    std::filesystem::path file;
    std::vector<std::pair<std::string, std::filesystem::path>> tables;  // name, file read (empty: missing)
  };
  mutable std::optional<std::vector<DatabaseBesideTables>> databases_beside_tables;
  mutable DriverStates states{&Driver::NewDatabaseState};  // what the drivers keep for this handle
  DriverStates* session_states = nullptr;  // what they keep for the session
  EngineWarnings* warnings = nullptr;  // the session's, where reads leave what they left out
};
using hDBIDb = const DbiDatabase*;

// The engine session: aliases, open databases, and what the drivers keep of the files they read
// (directory listings, checks made once per file). It starts on first use (the alias file is read
// then) and lives as long as its owner keeps it.
class Session {
 public:
  Session();
  explicit Session(std::filesystem::path alias_file);
  // A session that reads the families of `drivers` instead of the standard ones.
  Session(std::filesystem::path alias_file, DriverRegistry drivers);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Told before each table a database snapshot reads: its number from 1, of how many, its name.
  // It may throw to end the reading (a window's Cancel); empty, nothing is told.
  std::function<void(std::size_t number, std::size_t count, const std::string& table)> snapshot_progress;

  // Replaces the list with the alias names, sorted.
  void GetDatabaseNames(std::vector<std::string>& list);
  // Closes idle connections: later opens start afresh, reading the alias file and the tables
  // again. A handle that an open table holds stays valid until that table closes.
  void DropConnections();
  // Empties the list, then fills it with the names of the database's tables matching `pattern`,
  // sorted, letter case as on disk: the table files of a directory, or the user tables of a
  // database file (without extension).
  void GetTableNames(const std::string& database_name, const std::string& pattern, bool extensions,
                     bool system_tables, std::vector<std::string>& list);

  // The alias of that name (letter case ignored), if any.
  std::optional<AliasDefinition> FindAlias(const std::string& name);
  // The saved queries of the database: those of a database file, or of the containers a directory
  // holds, in their order. A database whose queries cannot be read gives none, with a warning.
  std::vector<ViewDefinition> GetViews(const std::string& database_name);
  // The linked tables of a database file as "name: target" texts; empty for other databases.
  std::vector<std::string> GetLinkedTables(const std::string& database_name);
  // Opens the database named by an alias, a directory path or a database file (Access), or
  // gives the one already open by that name. The handle lives until the connections are dropped
  // and nobody holds it.
  std::shared_ptr<const DbiDatabase> OpenDatabase(const std::string& database_name);

  // Whether writing `path` would change the database: it leads (through links, or as another name
  // of the same file) to one of its files, or would add a file that some family counts as part of
  // a database (a table, index, memo, check, schema, code-page or database file) to its directory.
  // Raises the engine's error when the database cannot be opened.
  bool IsDatabaseFile(const std::string& database_name, const std::filesystem::path& path);

  // The code page of every table's text from now on, whatever the headers and aliases say (0: as
  // they say); databases opened before are opened afresh.
  void SetCodePage(int code_page);
  // Tables read with a code page or deleted records of their own from now on, whatever the
  // headers, aliases and SetCodePage say; databases opened before are opened afresh.
  void SetTableReadings(std::vector<TableReading> readings);

  // What reads of this session's tables left out, each once, since the last call.
  std::vector<std::string> TakeWarnings() { return m_warnings.Take(); }

 private:
  const std::vector<AliasDefinition>& Aliases();

  std::filesystem::path m_alias_file;
  // Declared before the databases, which point at them.
  DriverRegistry m_drivers;
  DirectoryListings m_listings;
  DriverStates m_driver_states{&Driver::NewSessionState};
  EngineWarnings m_warnings;
  std::optional<std::vector<AliasDefinition>> m_aliases;
  std::vector<std::shared_ptr<const DbiDatabase>> m_databases;
  int m_code_page = 0;
  std::vector<TableReading> m_table_readings;
};

}  // namespace orvinel::engine
