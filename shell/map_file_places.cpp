#include "shell/map_file_places.h"

#include <cstdlib>

namespace orvinel::shell {
namespace {

std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path InstalledDataDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  // ORVINEL_DATA_FROM_BIN is the data folder relative to the program's folder, from the build.
  return (program.parent_path() / ORVINEL_DATA_FROM_BIN).lexically_normal();
}

std::vector<std::filesystem::path> MapFileDirectories(const std::filesystem::path& startup_directory) {
  std::vector<std::filesystem::path> directories{startup_directory};
  // The same folder the alias file is looked for in.
  std::filesystem::path config = FromEnvironment("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::filesystem::path home = FromEnvironment("HOME");
    config = home.empty() ? std::filesystem::path() : home / ".config";
  }
  if (!config.empty()) directories.push_back(config / "orvinel");
  if (const std::filesystem::path data = InstalledDataDirectory(); !data.empty()) directories.push_back(data);
  return directories;
}


std::string MissingSqlMapNotice(const std::vector<std::filesystem::path>& folders) {
  std::string text = "Cannot open SQL Maps.txt";
  text += folders.size() == 1 ? "\nLooked in this folder:" : "\nLooked in these folders:";
  for (const auto& folder : folders) text += "\n" + folder.string();
  return text;
}

}  // namespace orvinel::shell
