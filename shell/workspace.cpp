#include "shell/workspace.h"

#include "common/date_stamp.h"
#include "common/spooled_lines.h"
#include "common/text_file.h"
#include "engine/dbi.h"
#include "engine/dbi_errors.h"
#include "engine/migration_snapshot.h"
#include "engine/table_rows.h"
#include "pascalgen/build_tables.h"
#include "pascalgen/creation_unit.h"
#include "report/html_report.h"
#include "report/markdown_report.h"
#include "report/relationship_groups.h"
#include "report/structure_report.h"
#include "shell/map_file_places.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/process_sql_tables.h"
#include "sqlgen/sql_indexes.h"

namespace orvinel::shell {
namespace {

// Every output reads past a table that cannot be read: that table alone is left out.
constexpr engine::SnapshotReading kEveryTable{.past_failure = true, .views = true};

std::vector<LeftOutTable> UnreadTables(const engine::DatabaseSnapshot& snapshot) {
  std::vector<LeftOutTable> tables;
  for (const auto& table : snapshot.tables) {
    if (table.error) tables.push_back({table.name, OneLineReason(table.error)});
  }
  return tables;
}

}  // namespace

Workspace::Workspace(engine::Session& session, Notices& notices, std::filesystem::path startup_directory)
    : Detail(session), Master(session), m_session(session), m_notices(notices) {
  state.StartupDirectory = std::move(startup_directory);
}

std::vector<std::string> Workspace::AliasNames() {
  std::vector<std::string> names;
  m_session.GetDatabaseNames(names);
  return names;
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
  if (!m_settings_chosen) {
    const auto alias = name.empty() ? std::nullopt : m_session.FindAlias(name);
    if (alias && !alias->settings_file.empty()) {
      UseSettings(engine::ReadMigrationSettings(alias->settings_file));
      state.SettingsFileName = alias->settings_file.string();
    } else if (!state.SettingsFileName.empty()) {
      UseSettings({});
      state.SettingsFileName.clear();
    }
  }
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

void Workspace::SetSettingsFile(const std::string& file) {
  UseSettings(file.empty() ? engine::MigrationSettings{} : engine::ReadMigrationSettings(file));
  state.SettingsFileName = file;
  m_settings_chosen = true;
}

void Workspace::SetSettings(engine::MigrationSettings settings) {
  if (!state.Tables.items.empty()) {
    engine::CheckSettingsTables(settings, state.Tables.items);
    std::vector<std::string> named;
    for (const auto& listed : state.Tables.items) {
      if (settings.Table(listed)) named.push_back(listed);
    }
    engine::DatabaseSnapshot snapshot = engine::ReadDatabaseSnapshot(m_session, SourceDatabase(), named, kEveryTable);
    engine::ApplyMigrationSettings(settings, snapshot, [&](const std::string& table_name) {
      return engine::ReadTableSnapshot(m_session, SourceDatabase(), ListedName(table_name));
    });
  }
  UseSettings(std::move(settings));
  m_settings_chosen = true;
}

void Workspace::SaveSettingsFile(const std::filesystem::path& file) {
  RefuseSourceFile(file);
  WriteTextFile(file, engine::MigrationSettingsLines(m_settings));
  m_settings.file = file;
  state.SettingsFileName = file.string();
}

void Workspace::UseSettings(engine::MigrationSettings settings) {
  m_settings = std::move(settings);
  m_session.SetTableReadings(engine::TableReadingsOf(m_settings));
}

void Workspace::CheckSettingsTables() {
  if (!m_settings.empty() && !state.Tables.items.empty()) engine::CheckSettingsTables(m_settings, state.Tables.items);
}

std::vector<std::string> Workspace::SelectedTargetTables() const {
  return engine::TargetTableNames(m_settings, state.Tables.SelectedTables());
}

std::string Workspace::ListedName(const std::string& settings_name) const {
  const std::string* listed = engine::ListedTable(settings_name, state.Tables.items);
  return listed ? *listed : settings_name;
}

engine::DatabaseSnapshot Workspace::ReadSnapshot(const engine::SnapshotReading& reading) {
  CheckSettingsTables();
  engine::DatabaseSnapshot snapshot =
      engine::ReadDatabaseSnapshot(m_session, SourceDatabase(), state.Tables.SelectedTables(), reading);
  engine::ApplyMigrationSettings(m_settings, snapshot, [&](const std::string& table_name) {
    return engine::ReadTableSnapshot(m_session, SourceDatabase(), ListedName(table_name));
  });
  return snapshot;
}

sqlgen::DataScriptCounts Workspace::SaveData(const std::filesystem::path& file, const sqlgen::DataProgress& progress,
                                             Notices* notices, const std::filesystem::path& reject_file) {
  OutputSet outputs;
  sqlgen::DataScriptCounts counts = SaveData(outputs, outputs.Add(file), progress, notices, reject_file);
  outputs.Commit();
  sqlgen::RemoveStaleRejectFile(counts.summary, reject_file.empty() ? sqlgen::RejectFileOf(file) : reject_file);
  return counts;
}

sqlgen::DataScriptCounts Workspace::SaveData(OutputSet& outputs, OutputFile& output,
                                             const sqlgen::DataProgress& progress, Notices* notices,
                                             const std::filesystem::path& reject_file, bool digests) {
  RefuseSourceFile(output.Path());
  const sqlgen::BadValueOptions bad_values{state.BadValuePolicy,
                                           reject_file.empty() ? sqlgen::RejectFileOf(output.Path()) : reject_file};
  RefuseSourceFile(bad_values.reject_file);
  sqlgen::SqlMaps maps;
  sqlgen::SqlContext context{MapFile(), notices ? *notices : m_run_notices, maps};
  const auto snapshot = ReadSnapshot(sqlgen::kDataReading);
  const auto database = m_session.OpenDatabase(SourceDatabase());
  const auto open_records = [&](const engine::TableSnapshot& table) { return engine::OpenTableRows(*database, table); };
  sqlgen::DataScriptCounts counts = sqlgen::WriteDataScript(snapshot, open_records, state.TargetType, context, outputs,
                                                            output, progress, bad_values, digests);
  TellLeftOut(counts.left_out, context.notices);
  return counts;
}

void Workspace::TellLeftOut(const std::vector<LeftOutTable>& tables, Notices& notices) {
  for (const auto& table : tables) {
    const std::string sentence = LeftOutSentence(table);
    if (outcome.Add(sentence)) notices.ShowMessage(sentence);
  }
}

std::string Workspace::SourceDatabase() const {
  return m_alias_source ? state.SourceName : state.SourcePath;
}

bool Workspace::IsSourceFile(const std::filesystem::path& file) {
  if (SourceDatabase().empty()) return false;
  try {
    return m_session.IsDatabaseFile(SourceDatabase(), file);
  } catch (const engine::EDBEngineError&) {
    return false;
  }
}

void Workspace::RefuseSourceFile(const std::filesystem::path& file) {
  if (IsSourceFile(file)) {
    throw EFileError("Cannot write " + file.string() + ": it is a file of the source database " + SourceDatabase() +
                     ", which Orvinel never changes.");
  }
}

void Workspace::ListSourceTables() {
  state.Tables = {};
  m_session.DropConnections();
  std::vector<std::string> names;
  m_session.GetTableNames(SourceDatabase(), "*.*", true, false, names);
  SortTableNames(names);
  state.Tables.items = std::move(names);
  state.Tables.selected.clear();
}

std::filesystem::path Workspace::MapFile() {
  if (m_map_file) return *m_map_file;
  const std::vector<std::filesystem::path> directories = MapFileDirectories(state.StartupDirectory);
  std::filesystem::path found = sqlgen::FindSqlMapFile(directories);
  std::error_code error;
  if (std::filesystem::is_regular_file(found, error)) m_map_file = found;
  return found;
}

bool Workspace::HasMapFile() {
  MapFile();
  if (m_map_file) return true;
  m_notices.ShowMessage(MissingSqlMapNotice(MapFileDirectories(state.StartupDirectory)));
  return false;
}

void Workspace::LoadServerList() {
  if (HasMapFile()) sqlgen::LoadServerList(MapFile(), m_notices, state.TargetTypes);
}

void Workspace::ReportEngineWarnings() {
  std::string text;
  for (const auto& warning : m_session.TakeWarnings()) text += (text.empty() ? "" : "\n") + warning;
  if (!text.empty()) m_notices.ShowMessage(text);
}

void Workspace::ListTableStructure(const std::string& table_name, LineList& lines) {
  m_session.DropConnections();  // shows the table as it is now
  Detail.TableName = table_name;
  report::ListTableStructure(engine::ReadTableSnapshot(m_session, Detail.DatabaseName, table_name), lines);
}

void Workspace::StartRun() {
  outcome.Clear();
  m_run_notices.Forget();
}

void Workspace::GenCode() {
  StartRun();
  state.CodeText.clear();
  LineListSink code(state.CodeText);
  LineListSink documentation(state.DocumentationText);
  RunOperation([&] { ProcessList(code, &documentation, false); });
}

void Workspace::GenDocumentation() {
  StartRun();
  LineListSink documentation(state.DocumentationText);
  GenDocumentation(documentation);
}

void Workspace::GenCode(LineSink& code, LineSink* documentation) {
  RunOperation([&] { ProcessList(code, documentation, true); });
}

void Workspace::GenDocumentation(LineSink& documentation) {
  RunOperation([&] {
    const std::string stamp = DateTimeStamp();
    AppendDocumentation(stamp, ReadSnapshot(kEveryTable), documentation);
  });
}

void Workspace::RunOperation(const std::function<void()>& body) {
  m_session.DropConnections();  // each run reads the tables as they are now, each once
  try {
    body();
  } catch (...) {
    // What was read up to the failure is still told.
    ReportEngineWarnings();
    throw;
  }
  ReportEngineWarnings();
}

void Workspace::ProcessList(LineSink& code, LineSink* documentation, bool spool) {
  state.CodeTargetType = state.TargetType;
  if (state.TargetType != kParadoxTarget) {
    // Without phrases and types every table would come out as a row of separators.
    if (!HasMapFile()) return;
    CheckSettingsTables();
    sqlgen::CheckDistinctTableNames(SelectedTargetTables());
    sqlgen::SqlContext context{MapFile(), m_run_notices, m_sql_maps};
    context.drop_tables = state.DropTables;
    const engine::DatabaseSnapshot snapshot = ReadSnapshot(sqlgen::kScriptReading);
    TellLeftOut(sqlgen::ProcessSqlTables(snapshot, state.TargetType, code, context), m_notices);
    if (documentation != nullptr) {
      // The documentation says what of each index the server keeps.
      engine::DatabaseSnapshot documented = snapshot;
      for (auto& table : documented.tables) {
        if (table.error) continue;
        for (auto& note : sqlgen::KeptIndexNotes(table, m_sql_maps.SqlPhrases, state.TargetType)) {
          table.notes.push_back(std::move(note));
        }
      }
      AppendDocumentation(DateTimeStamp(), documented, *documentation);
    }
    return;
  }
  const std::string stamp = DateTimeStamp();
  const pascalgen::CreationUnitSettings settings{state.DLLName, state.ProcName, state.CodeCreateType, stamp};
  const engine::DatabaseSnapshot snapshot = ReadSnapshot(kEveryTable);
  // BuildTables and the procedures table by table, in one pass over the snapshot.
  const auto generate = [&](LineSink& build_tables, const LineSource& build_tables_text, LineStore& procedures) {
    pascalgen::CreationUnit unit;
    unit.LeaveOutUnread(snapshot);
    pascalgen::BeginBuildTables(build_tables, stamp);
    for (const auto& table : snapshot.tables) {
      pascalgen::AppendBuildTablesTable(table, build_tables);
      unit.AddTable(table, procedures);
    }
    pascalgen::EndBuildTables(build_tables);
    unit.Write(code, build_tables_text, procedures, settings, state.LibraryProjectText);
  };
  if (spool) {
    SpooledLines build_tables;
    SpooledLines procedures;
    generate(build_tables, build_tables, procedures);
  } else {
    state.BuildTablesText.clear();
    LineListSink build_tables(state.BuildTablesText);
    LineListStore procedures;
    generate(build_tables, LineListSource(state.BuildTablesText), procedures);
  }
  if (documentation != nullptr) AppendDocumentation(stamp, snapshot, *documentation);
  TellLeftOut(UnreadTables(snapshot), m_notices);
}

void Workspace::AppendDocumentation(const std::string& stamp, const engine::DatabaseSnapshot& snapshot,
                                    LineSink& documentation) {
  if (state.SourceName.empty()) {
    std::error_code error;
    state.SourceName = std::filesystem::current_path(error).string();
  }
  report::GenerateDocumentation(state.SourceName, state.SourcePath, snapshot, documentation, stamp);
  TellLeftOut(UnreadTables(snapshot), m_notices);
}

report::DocumentedDatabase Workspace::ReadDocumentedDatabase() {
  report::DocumentedDatabase database;
  RunOperation([&] {
    // Titled by what the user chose, the alias or the directory.
    engine::DatabaseSnapshot snapshot = ReadSnapshot(report::kDocumentedReading);
    const std::vector<LeftOutTable> unread = UnreadTables(snapshot);
    // Given up: the documentation makes each table's fields when it writes the table.
    database = report::DocumentDatabase(SourceDatabase(), state.SourcePath, std::move(snapshot), DateTimeStamp());
    TellLeftOut(unread, m_notices);
  });
  return database;
}

LineList Workspace::DocumentationIn(report::DocFormat format) {
  if (format == report::DocFormat::Text) return state.DocumentationText;
  LineList lines;
  LineListSink sink(lines);
  WriteDocumentationIn(format, sink);
  return lines;
}

void Workspace::WriteDocumentationIn(report::DocFormat format, LineSink& documentation) {
  if (format == report::DocFormat::Text) {
    documentation.Add(state.DocumentationText);
    return;
  }
  const report::DocumentedDatabase database = ReadDocumentedDatabase();
  if (format == report::DocFormat::Markdown) {
    report::GenerateMarkdownDocumentation(database, documentation);
  } else {
    report::GenerateHtmlDocumentation(database, documentation);
  }
}

}  // namespace orvinel::shell

namespace orvinel::shell {

DiagramPage Workspace::DrawDiagram() {
  m_session.DropConnections();
  report::DocumentedDatabase database;
  try {
    const engine::DatabaseSnapshot snapshot = ReadSnapshot(report::kDocumentedReading);
    database = report::DocumentDatabase(SourceDatabase(), state.SourcePath, snapshot, "");
  } catch (...) {
    m_session.TakeWarnings();
    throw;
  }
  m_session.TakeWarnings();
  const report::RelationshipGroups groups = report::GroupRelationships(database);
  DiagramPage page{report::DrawRelationshipDiagram(database, groups), {}, {}};
  for (const auto& table : database.tables) page.table_names.push_back(table.name);
  if (groups.relationships.empty()) {
    page.note = database.tables.empty() ? "" : "No table has a link to another listed table.";
    return page;
  }
  for (const std::size_t table : groups.unconnected) {
    page.note += (page.note.empty() ? "Tables without links: " : ", ") + database.tables[table].name;
  }
  return page;
}

}  // namespace orvinel::shell
