#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/line_list.h"
#include "common/notices.h"
#include "common/tables_list.h"
#include "engine/session.h"
#include "engine/table.h"
#include "sqlgen/data_script.h"
#include "sqlgen/sql_maps.h"

namespace orvinel::shell {

// The state the main window holds and its commands share, with its start values.
struct MainState {
  std::string Caption = "MainFrm";
  std::string SourceName;    // the alias; after a directory choice, empty until Process List
  std::string SourcePath;    // directory of the source database
  std::string ProcFileName;  // code file of an unattended run
  std::string DocFileName;   // documentation file of an unattended run
  std::string DataFileName;  // data script of an unattended run
  std::string AliasText;     // what the alias box shows
  TablesList Tables;         // the Tables List
  LineList BuildTablesText;
  LineList LibraryProjectText;
  LineList CodeText;           // the code page
  LineList DocumentationText;  // the documentation page
  std::string TargetType = "PARADOX";
  std::vector<std::string> TargetTypes{"PARADOX"};  // the items of the target box
  std::string DLLName = "CreateDataBase";
  std::string ProcName = "Create_DataBase";
  bool CodeCreateType = false;  // library mode
  std::filesystem::path StartupDirectory;
};

// The window's state with the operations on it; the window and the unattended run both drive
// this. Engine, format and file errors pass to the caller.
class Workspace {
 public:
  Workspace(engine::Session& session, Notices& notices, std::filesystem::path startup_directory);

  MainState state;
  engine::TTable Detail;
  engine::TTable Master;

  // Makes an alias the source database (empty clears the source). An unknown alias raises the
  // engine's error and changes nothing.
  void SetAlias(const std::string& name);
  // Makes a directory the source database.
  void SetDbPath(const std::string& path);
  void SetProcName(const std::string& name) { state.ProcName = name; }
  // Fills the Tables List with every table of the source database, sorted.
  void ListSourceTables();

  // Appends the servers of the map file in the start-up directory to the target list.
  void LoadServerList();

  // The structure listing of one table of the source, as the Table List page shows it.
  void ListTableStructure(const std::string& table_name, LineList& lines);

  // Process List: the code for the target and, for PARADOX, the documentation.
  void GenCode();
  // The documentation alone, as Process List for PARADOX writes it.
  void GenDocumentation();

  // Writes the data script of the selected tables (all when none is selected) for the SQL target.
  // Its notices go to `notices` when given (a worker thread must not show them itself).
  sqlgen::DataScriptCounts SaveData(const std::filesystem::path& file, const sqlgen::DataProgress& progress = {},
                                    Notices* notices = nullptr);

  // The database the commands read: the alias, or the chosen directory.
  std::string SourceDatabase() const;

  engine::Session& session() { return m_session; }
  Notices& notices() { return m_notices; }

 private:
  void AppendDocumentation(const std::string& stamp);

  engine::Session& m_session;
  Notices& m_notices;
  bool m_alias_source = false;
  sqlgen::SqlMaps m_sql_maps;  // the loaded server section, kept for the program's life
};

}  // namespace orvinel::shell
