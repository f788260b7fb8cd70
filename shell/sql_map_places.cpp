#include "shell/sql_map_places.h"

#include "sqlgen/sql_map_file.h"

namespace orvinel::shell {

std::vector<std::filesystem::path> SqlMapFolders(const std::filesystem::path& startup_directory) {
  return {startup_directory};
}

std::optional<std::filesystem::path> FindSqlMap(const std::vector<std::filesystem::path>& folders) {
  for (const auto& folder : folders) {
    const std::filesystem::path file = sqlgen::SqlMapPath(folder);
    std::error_code error;
    // A folder of that name is no map file.
    if (std::filesystem::exists(file, error) && !std::filesystem::is_directory(file, error)) return file;
  }
  return std::nullopt;
}

std::string MissingSqlMapNotice(const std::vector<std::filesystem::path>& folders) {
  std::string text = "Cannot open SQL Maps.txt";
  text += folders.size() == 1 ? "\nLooked in this folder:" : "\nLooked in these folders:";
  for (const auto& folder : folders) text += "\n" + folder.string();
  return text;
}

}  // namespace orvinel::shell
