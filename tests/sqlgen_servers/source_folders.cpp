#include "tests/sqlgen_servers/source_folders.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/base_name.h"
#include "engine/drivers.h"
#include "engine/session.h"
#include "engine/table.h"
#include "shell/command_line.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/support/silent_notices.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {

std::string DatabaseName(const std::filesystem::path& source) {
  return engine::IsOneFileDatabase(source) ? source.string() : source.string() + "/";
}

TablesList SourceTables(const std::filesystem::path& source) {
  if (!engine::IsOneFileDatabase(source)) return ListSqlTables(source);
  engine::Session session(source.parent_path() / "no-aliases.conf");
  TablesList tables;
  session.GetTableNames(source.string(), "*.*", true, false, tables.items);
  return tables;
}

void LoadSource(SqlServer& server, const std::filesystem::path& source, const std::filesystem::path& work) {
  const auto tables = work / "tables.sql";
  const auto data = work / "data.sql";
  engine::Session session(work / "no-aliases.conf");
  SilentNotices notices;
  shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
  shell::ApplyParameters(workspace, {"DBPATH=" + DatabaseName(source), "TARGET=" + server.Section(),
                                     "PROCFILE=" + tables.string(), "DATAFILE=" + data.string()});
  shell::RunUnattended(workspace);
  const CommandResult loaded = server.RunScript(tables, work);
  ASSERT_EQ(loaded.status, 0) << loaded.output;
  const CommandResult rows = server.RunMore(data);
  ASSERT_EQ(rows.status, 0) << rows.output;
}

std::vector<std::pair<std::string, std::filesystem::path>> SourceFolders(const std::filesystem::path& shop) {
  std::vector<std::pair<std::string, std::filesystem::path>> folders;
  if (!shop.empty()) folders.emplace_back("shop fixture", shop);
  const auto examples = std::filesystem::path(ORVINEL_SOURCE_DIR) / "examples";
  if (std::filesystem::is_directory(examples) && !ListSqlTables(examples).items.empty()) {
    folders.emplace_back("examples", examples);
  }
  if (const auto realworld = RealWorldDirectory("paradox"); !realworld.empty()) {
    for (const char* sub : {"db", "fields", "joins"}) folders.emplace_back(std::string("realworld ") + sub, realworld / sub);
  }
  if (const auto realworld = RealWorldDirectory("dbase"); !realworld.empty()) {
    for (const char* sub : {"codebase", "tdbf-demo", "php-xbase", "dbfread", "dans-dbf-lib/dbase3plus",
                            "dans-dbf-lib/foxpro26", "dans-dbf-lib/clipper5", "dans-dbf-lib/dbase4"}) {
      folders.emplace_back(std::string("realworld dbase ") + sub, realworld / sub);
    }
  }
  if (const auto realworld = RealWorldDirectory("access"); !realworld.empty()) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(realworld)) {
      if (engine::IsOneFileDatabase(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      folders.emplace_back("realworld access " + std::filesystem::relative(file, realworld).string(), file);
    }
  }
  return folders;
}

std::size_t LongestName(const std::filesystem::path& source) {
  engine::Session session(source.parent_path() / "no-aliases.conf");
  engine::TTable table(session);
  table.DatabaseName = DatabaseName(source);
  std::size_t longest = 0;
  for (const auto& name : SourceTables(source).items) {
    table.TableName = name;
    table.FieldDefs.Update();
    table.IndexDefs.Update();
    const std::string base_name = ExtractBaseName(name);
    longest = std::max(longest, base_name.size());
    for (const auto& field : table.FieldDefs) longest = std::max(longest, field.Name.size());
    for (const auto& index : table.IndexDefs) longest = std::max(longest, base_name.size() + 1 + index.Name.size());
  }
  return longest;
}

}  // namespace orvinel::testing
