#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvinel::shell {

// The folders where the map file "SQL Maps.txt" is looked for, in order.
std::vector<std::filesystem::path> SqlMapFolders(const std::filesystem::path& startup_directory);

// The map file in the first of the folders that holds one; nothing when none does.
std::optional<std::filesystem::path> FindSqlMap(const std::vector<std::filesystem::path>& folders);

// The notice for a map file found in none of the folders: "Cannot open SQL Maps.txt", then the
// folders looked in, one a line.
std::string MissingSqlMapNotice(const std::vector<std::filesystem::path>& folders);

}  // namespace orvinel::shell
