#include "shell/sql_map_places.h"

namespace orvinel::shell {

std::string MissingSqlMapNotice(const std::vector<std::filesystem::path>& folders) {
  std::string text = "Cannot open SQL Maps.txt";
  text += folders.size() == 1 ? "\nLooked in this folder:" : "\nLooked in these folders:";
  for (const auto& folder : folders) text += "\n" + folder.string();
  return text;
}

}  // namespace orvinel::shell
