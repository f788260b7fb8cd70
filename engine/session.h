#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/alias_file.h"
#include "engine/dbase/dbase_table.h"
#include "engine/engine_warnings.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// An open database: an alias or a directory, with the settings its tables are read with.
struct DbiDatabase {
  std::string name;  // the alias name, or the directory as given
  std::filesystem::path directory;
  std::string default_driver = "PARADOX";
  DriverOptions options;
  // The structures last read through this handle, most recent first. A handle serves one
  // operation (the session drops it at the next), and an operation asks for one table, and its
  // masters, many times in a row: it reads each once, and what it keeps does not grow with the
  // number of tables.
  mutable std::vector<std::pair<std::filesystem::path, std::shared_ptr<const TableStructure>>> recent_structures;
  mutable DbaseTableParts dbase_parts;  // what dBASE reads share with the reads of linked tables
  EngineWarnings* warnings = nullptr;  // the session's, where reads leave what they left out
  std::filesystem::path access_file;  // set for a Microsoft Access database: its tables live in this file
};
using hDBIDb = const DbiDatabase*;

// The engine session: aliases and open databases. It starts on first use (the alias file is
// read then) and lives as long as its owner keeps it.
class Session {
 public:
  Session();
  explicit Session(std::filesystem::path alias_file);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Replaces the list with the alias names, sorted.
  void GetDatabaseNames(std::vector<std::string>& list);
  // Closes idle connections: later opens start afresh, reading the alias file and the tables
  // again. A handle that an open table holds stays valid until that table closes.
  void DropConnections();
  // Empties the list, then fills it with the names of the database's tables (.DB, .DBF, and .TXT
  // with a .SCH beside it; the user tables of an Access database, without extension) matching
  // `pattern`, sorted, letter case as on disk.
  void GetTableNames(const std::string& database_name, const std::string& pattern, bool extensions,
                     bool system_tables, std::vector<std::string>& list);

  // The alias of that name (letter case ignored), if any.
  std::optional<AliasDefinition> FindAlias(const std::string& name);
  // The linked tables of an Access database as "name: target" texts; empty for other databases.
  std::vector<std::string> GetLinkedTables(const std::string& database_name);
  // Opens the database named by an alias, a directory path or an Access file (.mdb, .accdb), or
  // gives the one already open by that name. The handle lives until the connections are dropped
  // and nobody holds it.
  std::shared_ptr<const DbiDatabase> OpenDatabase(const std::string& database_name);

  // Whether writing `path` would change the database: it leads (through links, or as another name
  // of the same file) to one of its files, or would add a table, index, memo, check, schema or
  // code-page file to its directory. Raises the engine's error when the database cannot be opened.
  bool IsDatabaseFile(const std::string& database_name, const std::filesystem::path& path);

  // The code page of every table's text from now on, whatever the headers and aliases say (0: as
  // they say); databases opened before are opened afresh.
  void SetCodePage(int code_page);

  // What reads of this session's tables left out, each once, since the last call.
  std::vector<std::string> TakeWarnings() { return m_warnings.Take(); }

 private:
  const std::vector<AliasDefinition>& Aliases();

  std::filesystem::path m_alias_file;
  std::optional<std::vector<AliasDefinition>> m_aliases;
  std::vector<std::shared_ptr<const DbiDatabase>> m_databases;
  EngineWarnings m_warnings;
  int m_code_page = 0;
};

}  // namespace orvinel::engine
