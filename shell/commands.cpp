#include "shell/commands.h"

#include "common/text_file.h"
#include "engine/access/access_table.h"

namespace orvinel::shell {

void ChooseTableFiles(Workspace& workspace, const std::vector<std::filesystem::path>& files) {
  if (files.empty()) return;
  // An Access database holds its tables in one file: that file is the source, all its tables listed.
  for (const auto& file : files) {
    if (!engine::IsAccessDatabaseFile(file)) continue;
    workspace.SetAlias("");
    workspace.SetDbPath(file.string());
    workspace.ListSourceTables();
    return;
  }
  std::string directory = files.front().parent_path().string();
  if (directory.empty() || directory.back() != '/') directory += '/';
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.filename().string());
  SortTableNames(names);

  workspace.SetAlias("");
  workspace.SetDbPath(directory);
  workspace.state.Tables.items = std::move(names);
  workspace.state.Tables.selected.clear();
}

void SaveCode(Workspace& workspace, const std::filesystem::path& code_file) {
  const MainState& state = workspace.state;
  WriteTextFile(code_file, state.CodeText);
  if (!state.CodeCreateType) return;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::absolute(code_file, error).parent_path();
  const std::string project_name = state.DLLName + ".dpr";
  WriteTextFile(folder / project_name, state.LibraryProjectText);
  workspace.notices().ShowMessage("Created " + project_name + " in " + folder.string());
}

void SaveDbDoc(Workspace& workspace, const std::filesystem::path& documentation_file) {
  WriteTextFile(documentation_file, workspace.state.DocumentationText);
}

}  // namespace orvinel::shell
