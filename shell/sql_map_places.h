#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvinel::shell {

// The notice for a map file found in none of the folders: "Cannot open SQL Maps.txt", then the
// folders looked in, one a line.
std::string MissingSqlMapNotice(const std::vector<std::filesystem::path>& folders);

}  // namespace orvinel::shell
