#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/left_out_table.h"
#include "common/line_list.h"
#include "common/line_sink.h"
#include "common/notices.h"
#include "common/output_file.h"
#include "common/tables_list.h"
#include "engine/database_snapshot.h"
#include "engine/migration_settings.h"
#include "engine/session.h"
#include "engine/table.h"
#include "report/doc_format.h"
#include "report/documented_database.h"
#include "report/relationship_diagram.h"
#include "shell/distinct_notices.h"
#include "shell/run_outcome.h"
#include "sqlgen/data_script.h"
#include "sqlgen/sql_maps.h"

namespace orvinel::shell {

// The target whose code is a Pascal unit; every other target is an SQL server of the map file.
inline constexpr char kParadoxTarget[] = "PARADOX";

// The state the main window holds and its commands share, with its start values.
struct MainState {
  std::string Caption = "MainFrm";
  std::string SourceName;    // the alias; after a directory choice, empty until Process List
  std::string SourcePath;    // directory of the source database
  std::string ProcFileName;  // code file of an unattended run
  std::string DocFileName;   // documentation file of an unattended run
  std::string DataFileName;  // data script of an unattended run
  std::optional<report::DocFormat> DocFormat;  // DOCFORMAT of an unattended run; unset: DOCFILE's extension decides
  std::optional<sqlgen::BadValues> BadValuePolicy;  // BADVALUES or the window's choice; unset: the section's
  std::string RejectFileName;   // reject file of an unattended run; empty: beside the data script
  std::string SummaryFileName;  // summary (JSON) of an unattended run
  std::string SettingsFileName;  // the migration settings in use; empty: none
  bool DropTables = false;      // DROP=YES: the table script drops each table before creating it
  std::string VerifyFileName;   // verification script of an unattended run's data script
  std::string AliasText;     // what the alias box shows
  TablesList Tables;         // the Tables List
  LineList BuildTablesText;
  LineList LibraryProjectText;
  LineList CodeText;           // the code page
  LineList DocumentationText;  // the documentation page
  std::string TargetType = kParadoxTarget;
  std::string CodeTargetType;  // the target of the run that wrote the code text; empty before the first
  std::vector<std::string> TargetTypes{kParadoxTarget};  // the items of the target box
  std::string DLLName = "CreateDataBase";
  std::string ProcName = "Create_DataBase";
  bool CodeCreateType = false;  // library mode
  std::filesystem::path StartupDirectory;
  std::filesystem::path SaveFolder;  // where this run last saved a file; empty before the first save
};

// What the Diagram page shows: the picture, the table names by table number, and a line on the
// tables left out of it.
struct DiagramPage {
  report::RelationshipDiagram diagram;
  std::vector<std::string> table_names;
  std::string note;
};

// The window's state with the operations on it; the window and the unattended run both drive
// this. Engine, format and file errors pass to the caller.
class Workspace {
 public:
  Workspace(engine::Session& session, Notices& notices, std::filesystem::path startup_directory);

  MainState state;
  // What the outputs left out since the window's last Process List, or in the unattended run.
  RunOutcome outcome;
  // Starts a run: a new outcome, and the notices of the table and data scripts told anew, each
  // once however many of the run's outputs meet it.
  void StartRun();
  engine::TTable Detail;
  engine::TTable Master;

  // The aliases the alias box offers, as the engine's configuration names them.
  std::vector<std::string> AliasNames();
  // Makes an alias the source database (empty clears the source). An unknown alias raises the
  // engine's error and changes nothing.
  void SetAlias(const std::string& name);
  // Makes a directory the source database.
  void SetDbPath(const std::string& path);
  void SetProcName(const std::string& name) { state.ProcName = name; }
  // Reads the migration settings file every output follows from now on (empty: none). A file
  // that cannot be read or used raises engine::ESettingsError and keeps the settings as they were.
  // An alias's SETTINGS file is used until one is set here.
  void SetSettingsFile(const std::string& file);
  const engine::MigrationSettings& Settings() const { return m_settings; }
  // Makes `settings` the ones in use, as the window's grid edits them. Raises
  // engine::ESettingsError, the settings left as they were, when the source cannot follow them.
  void SetSettings(engine::MigrationSettings settings);
  // Writes the settings in use to `file` (replaced whole) and makes it the settings file.
  void SaveSettingsFile(const std::filesystem::path& file);
  // Raises engine::ESettingsError when the settings name a table the source does not have, or give
  // two tables one name; without a source listed, nothing is checked.
  void CheckSettingsTables();
  // The selected tables by the names the target gives them, for the checks on those names.
  std::vector<std::string> SelectedTargetTables() const;
  // Fills the Tables List with every table of the source database, sorted ignoring case. The list
  // is emptied first, so a source that cannot be listed leaves it empty, never holding another
  // source's tables.
  void ListSourceTables();

  // Appends the servers of the map file to the target list; without the map file, the notice
  // naming the places looked in.
  void LoadServerList();

  // The structure listing of one table of the source, as the Table List page shows it.
  void ListTableStructure(const std::string& table_name, LineList& lines);

  // Process List: the code for the target and the documentation. On the SQL branch
  // a missing map file ends the run after one notice, with the code text empty; any notice
  // repeated for each table is shown once. What the engine left out on the way (a missing
  // production index) is told in one notice after the run. A table that cannot be read or written
  // for the target is left out of the outputs, named in a notice and in `outcome`; the others are
  // written. GenCode() and GenDocumentation() start a new run, the window's next one.
  void GenCode();
  // The documentation alone, as Process List writes it.
  void GenDocumentation();
  // The same two, writing their texts to `code` and `documentation` (none: not made; on either
  // branch) as they grow instead of to the window's texts; the parts that must wait for the last
  // table wait in temporary files, so that memory does not grow with the number of tables.
  void GenCode(LineSink& code, LineSink* documentation);
  void GenDocumentation(LineSink& documentation);
  // The selected tables (all when none is selected) with their checks and links, stamped now, as
  // the Markdown and HTML documentation and the Diagram page show them.
  report::DocumentedDatabase ReadDocumentedDatabase();
  // The documentation of the selected tables in the format: the documentation page's text for
  // Text, else a fresh Markdown or HTML document.
  LineList DocumentationIn(report::DocFormat format);
  // The same, each line handed to `documentation` as it is made.
  void WriteDocumentationIn(report::DocFormat format, LineSink& documentation);
  // The relationship diagram of the selected tables. It follows Process List, which has told
  // what the reads leave out, so it tells nothing more.
  DiagramPage DrawDiagram();

  // Tells, in one notice, what the engine's reads left out since the last time.
  void ReportEngineWarnings();

  // The map file of this program run: "SQL Maps.txt" in the first of the start-up directory, the
  // user's configuration folder and the installed data folder that holds one. Found at first use
  // and kept; while there is none, the start-up directory's (so the notice about it stays true).
  std::filesystem::path MapFile();
  // Whether the map file exists; when not, shows the notice naming the places looked in.
  bool HasMapFile();
  // Writes the data script of the selected tables (all when none is selected) for the SQL target,
  // bad values as BadValuePolicy says, the rows and values set aside to `reject_file` (empty:
  // beside the data script). Its notices go to `notices` when given (a worker thread must not show
  // them itself), else to the run's, which tell nothing the table script of the run told; the
  // tables it leaves out are told there too, unless `outcome` has them already.
  sqlgen::DataScriptCounts SaveData(const std::filesystem::path& file, const sqlgen::DataProgress& progress = {},
                                    Notices* notices = nullptr, const std::filesystem::path& reject_file = {});
  // The same into `output`, one of the run's `outputs`, which the caller commits; the reject file,
  // when rows are set aside, joins them. With `digests` the summary's figures hold each column's
  // digest, for the verification script.
  sqlgen::DataScriptCounts SaveData(OutputSet& outputs, OutputFile& output, const sqlgen::DataProgress& progress = {},
                                    Notices* notices = nullptr, const std::filesystem::path& reject_file = {},
                                    bool digests = false);

  // The database the commands read: the alias, or the chosen directory.
  std::string SourceDatabase() const;
  // Whether writing `file` would change the source database (see Session::IsDatabaseFile); false
  // without a source, or when the source cannot be opened (the run then says why).
  bool IsSourceFile(const std::filesystem::path& file);
  // Raises EFileError when writing `file` would change the source database.
  void RefuseSourceFile(const std::filesystem::path& file);

  engine::Session& session() { return m_session; }
  Notices& notices() { return m_notices; }

 private:
  // Runs a command that reads the source's tables afresh, then tells what the reads left out.
  void RunOperation(const std::function<void()>& body);
  // `spool`: the parts of the unit that wait for the last table wait in temporary files.
  void ProcessList(LineSink& code, LineSink* documentation, bool spool);
  void AppendDocumentation(const std::string& stamp, const engine::DatabaseSnapshot& snapshot,
                           LineSink& documentation);
  // The listed table a settings section or FROM entry names (with or without extension).
  std::string ListedName(const std::string& settings_name) const;
  // The selected tables as the settings make them.
  engine::DatabaseSnapshot ReadSnapshot(const engine::SnapshotReading& reading);
  void UseSettings(engine::MigrationSettings settings);
  // Adds the tables to `outcome`, telling each one not told before in a notice.
  void TellLeftOut(const std::vector<LeftOutTable>& tables, Notices& notices);

  engine::Session& m_session;
  Notices& m_notices;
  DistinctNotices m_run_notices{m_notices};  // the run's notices from the map file and the scripts
  bool m_alias_source = false;
  engine::MigrationSettings m_settings;
  bool m_settings_chosen = false;  // set by SetSettingsFile, so that an alias's file does not replace them
  sqlgen::SqlMaps m_sql_maps;  // the loaded server section, kept for the program's life
  std::optional<std::filesystem::path> m_map_file;
};

}  // namespace orvinel::shell
