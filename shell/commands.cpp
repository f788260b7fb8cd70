#include "shell/commands.h"

#include "common/file_error.h"
#include "common/text_file.h"
#include "engine/drivers.h"
#include "pascalgen/unit_file_name.h"

namespace orvinel::shell {

namespace {

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::absolute(file, error).parent_path();
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.has_filename() || std::filesystem::is_directory(path, error);
}

void ChooseFolder(Workspace& workspace, const std::filesystem::path& folder) {
  std::string directory = folder.string();
  if (directory.back() != '/') directory += '/';
  workspace.SetAlias("");
  workspace.SetDbPath(directory);
  workspace.ListSourceTables();
}

std::string TableCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " table" : " tables");
}

}  // namespace

void ChooseTableFiles(Workspace& workspace, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return;
  if (files.size() == 1 && IsFolder(files.front())) {
    ChooseFolder(workspace, files.front());
    return;
  }
  // A database held in one file (Access) is the source itself, all its tables listed.
  for (const auto& file : files) {
    if (!engine::IsOneFileDatabase(file)) continue;
    workspace.SetAlias("");
    workspace.SetDbPath(file.string());
    workspace.ListSourceTables();
    return;
  }
  std::string directory = files.front().parent_path().string();
  if (directory.empty() || directory.back() != '/') directory += '/';
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& file : files) names.push_back(file.filename().string());
  SortTableNames(names);

  workspace.SetAlias("");
  workspace.SetDbPath(directory);
  workspace.state.Tables.items = std::move(names);
  workspace.state.Tables.selected.clear();
}

bool IsPascalCode(const MainState& state) {
  return (state.CodeTargetType.empty() ? state.TargetType : state.CodeTargetType) == kParadoxTarget;
}

CodeFileType CodeFileTypeOf(const MainState& state) {
  if (IsPascalCode(state)) return {"Include (*.pas;*.inc;*.txt)", {"*.pas", "*.inc", "*.txt"}, "pas"};
  return {"SQL script (*.sql)", {"*.sql"}, "sql"};
}

std::filesystem::path LibraryProjectFile(const MainState& state, const std::filesystem::path& code_file) {
  if (!state.CodeCreateType) return {};
  return FolderOf(code_file) / (state.DLLName + ".dpr");
}

void SaveCode(Workspace& workspace, const std::filesystem::path& code_file) {
  MainState& state = workspace.state;
  const std::filesystem::path folder = FolderOf(code_file);
  const std::filesystem::path project_file = LibraryProjectFile(state, code_file);
  workspace.RefuseSourceFile(code_file);
  if (!project_file.empty()) workspace.RefuseSourceFile(project_file);
  LineList code = state.CodeText;
  LineList project = state.LibraryProjectText;
  const std::string file_name = code_file.filename().string();
  const std::string unit_name = pascalgen::UnitNameOfFile(file_name);
  if (IsPascalCode(state)) {
    if (unit_name.empty()) {
      throw EFileError("A Pascal unit is saved under its own name, and " + file_name +
                       " cannot give one: use letters, digits and _ only, not starting with a digit.");
    }
    pascalgen::NameUnitAfterFile(code, project, file_name);
  }
  // The unit and its library project replace their earlier files together.
  OutputSet outputs;
  TextFileSink(outputs.Add(code_file)).Add(code);
  if (!project_file.empty()) TextFileSink(outputs.Add(project_file)).Add(project);
  outputs.Commit();
  if (IsPascalCode(state)) {
    state.CodeText = std::move(code);
    state.LibraryProjectText = std::move(project);
    state.ProcName = unit_name;
  }
  state.SaveFolder = folder;
  if (project_file.empty()) return;
  workspace.notices().ShowMessage("Created " + project_file.filename().string() + " in " + folder.string());
}

void SaveDbDoc(Workspace& workspace, const std::filesystem::path& documentation_file) {
  workspace.RefuseSourceFile(documentation_file);
  WriteTextFile(documentation_file, workspace.DocumentationIn(report::DocFormatOfFile(documentation_file)));
  workspace.state.SaveFolder = FolderOf(documentation_file);
}

std::string SelectionSummary(const TablesList& tables) {
  const std::size_t total = tables.items.size();
  const auto selected = static_cast<std::size_t>(std::count(tables.selected.begin(), tables.selected.end(), true));
  if (total == 0) return "no tables";
  if (selected == 0 || selected == total) return total == 1 ? "1 table" : "all " + TableCount(total);
  return std::to_string(selected) + " of " + TableCount(total) + " selected";
}

}  // namespace orvinel::shell
