#include "shell/workspace.h"

#include "common/date_stamp.h"
#include "engine/dbi.h"
#include "pascalgen/build_tables.h"
#include "pascalgen/creation_unit.h"
#include "report/structure_report.h"
#include "sqlgen/load_server_list.h"
#include "sqlgen/process_sql_tables.h"
#include "sqlgen/sql_map_file.h"

namespace orvinel::shell {

Workspace::Workspace(engine::Session& session, Notices& notices, std::filesystem::path startup_directory)
    : Detail(session), Master(session), m_session(session), m_notices(notices) {
  state.StartupDirectory = std::move(startup_directory);
}

void Workspace::SetAlias(const std::string& name) {
  std::string path;
  if (!name.empty()) {
    engine::DBDesc description;
    engine::Check(engine::DbiGetDatabaseDesc(m_session, name.c_str(), description));
    path = description.szPhyName;
  }
  state.SourcePath = path;
  state.SourceName = name;
  m_alias_source = !name.empty();
  Detail.DatabaseName = state.SourceName;
  state.Caption = "Database -- " + state.SourceName;
  state.AliasText = state.SourceName;
}

void Workspace::SetDbPath(const std::string& path) {
  state.SourceName.clear();
  m_alias_source = false;
  state.SourcePath = path;
  Detail.DatabaseName = state.SourcePath;
  state.Caption = "Database -- " + state.SourcePath;
  state.AliasText.clear();
}

sqlgen::DataScriptCounts Workspace::SaveData(const std::filesystem::path& file, const sqlgen::DataProgress& progress,
                                             Notices* notices) {
  sqlgen::SqlMaps maps;
  engine::TTable master(m_session);
  sqlgen::SqlContext context{sqlgen::SqlMapPath(state.StartupDirectory), notices ? *notices : m_notices, maps, master};
  return sqlgen::WriteDataScript(m_session, SourceDatabase(), state.Tables, state.TargetType, context, file, progress);
}

std::string Workspace::SourceDatabase() const {
  return m_alias_source ? state.SourceName : state.SourcePath;
}

void Workspace::ListSourceTables() {
  m_session.DropConnections();
  std::vector<std::string> names;
  m_session.GetTableNames(SourceDatabase(), "*.*", true, false, names);
  state.Tables.items = std::move(names);
  state.Tables.selected.clear();
}

void Workspace::LoadServerList() {
  sqlgen::LoadServerList(sqlgen::SqlMapPath(state.StartupDirectory), m_notices, state.TargetTypes);
}

void Workspace::ListTableStructure(const std::string& table_name, LineList& lines) {
  m_session.DropConnections();  // shows the table as it is now
  Detail.TableName = table_name;
  report::ListTableStructure(Detail, lines);
}

void Workspace::GenCode() {
  m_session.DropConnections();  // each run reads the tables as they are now, each once
  state.CodeText.clear();
  if (state.TargetType != "PARADOX") {
    sqlgen::SqlContext context{sqlgen::SqlMapPath(state.StartupDirectory), m_notices, m_sql_maps, Master};
    sqlgen::ProcessSqlTables(m_session, SourceDatabase(), state.Tables, state.TargetType, state.CodeText, context);
    return;
  }
  const std::string stamp = DateTimeStamp();
  state.BuildTablesText.clear();
  pascalgen::GenerateBuildTables(m_session, SourceDatabase(), state.Tables, state.BuildTablesText, stamp);
  pascalgen::GenerateCreationUnit(SourceDatabase(), state.Tables, state.CodeText, state.BuildTablesText, Detail,
                                  {state.DLLName, state.ProcName, state.CodeCreateType, stamp},
                                  state.LibraryProjectText);
  AppendDocumentation(stamp);
}

void Workspace::GenDocumentation() {
  m_session.DropConnections();
  AppendDocumentation(DateTimeStamp());
}

void Workspace::AppendDocumentation(const std::string& stamp) {
  if (state.SourceName.empty()) {
    std::error_code error;
    state.SourceName = std::filesystem::current_path(error).string();
  }
  Detail.DatabaseName = SourceDatabase();
  report::GenerateDocumentation(state.SourceName, state.SourcePath, state.Tables, Detail, state.DocumentationText,
                                stamp);
}

}  // namespace orvinel::shell
