#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/alias_file.h"
#include "engine/engine_warnings.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// An open database: an alias or a directory, with the settings its tables are read with.
struct DbiDatabase {
  std::string name;  // the alias name, or the directory as given
  std::filesystem::path directory;
  std::string default_driver = "PARADOX";
  DriverOptions options;
  EngineWarnings* warnings = nullptr;  // the session's, where reads leave what they left out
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
  // Closes idle connections; the alias file is read afresh on next use.
  void DropConnections();
  // Empties the list, then fills it with the names of the database's tables (.DB, .DBF, and .TXT
  // with a .SCH beside it) matching `pattern`, sorted, letter case as on disk.
  void GetTableNames(const std::string& database_name, const std::string& pattern, bool extensions,
                     bool system_tables, std::vector<std::string>& list);

  // The alias of that name (letter case ignored), if any.
  std::optional<AliasDefinition> FindAlias(const std::string& name);
  // Opens the database named by an alias or a directory path. The handle lives as long as the session.
  hDBIDb OpenDatabase(const std::string& database_name);

  // What reads of this session's tables left out, each once, since the last call.
  std::vector<std::string> TakeWarnings() { return m_warnings.Take(); }

 private:
  const std::vector<AliasDefinition>& Aliases();

  std::filesystem::path m_alias_file;
  std::optional<std::vector<AliasDefinition>> m_aliases;
  std::vector<std::unique_ptr<DbiDatabase>> m_databases;
  std::size_t m_first_current = 0;  // databases before this index were dropped
  EngineWarnings m_warnings;
};

}  // namespace orvinel::engine
