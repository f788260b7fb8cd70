#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvinel::shell {

// The directories searched for "SQL Maps.txt", in order: the start-up directory, the user's
// configuration folder ($XDG_CONFIG_HOME/orvinel, or ~/.config/orvinel), and the installed data
// folder (<prefix>/share/orvinel beside the program's own <prefix>/bin). A place whose variable
// is unset is left out.
std::vector<std::filesystem::path> MapFileDirectories(const std::filesystem::path& startup_directory);

// <prefix>/share/orvinel for the running program; empty when its own path cannot be found.
std::filesystem::path InstalledDataDirectory();


// The notice for a map file found in none of the folders: "Cannot open SQL Maps.txt", then the
// folders looked in, one a line.
std::string MissingSqlMapNotice(const std::vector<std::filesystem::path>& folders);

}  // namespace orvinel::shell
