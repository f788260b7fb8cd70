#include <fstream>

#include "tests/sqlgen_servers/sql_server.h"

namespace orvinel::testing {

std::string ServerSetting(const std::string& name) {
  std::ifstream settings(std::filesystem::path(ORVINEL_SQL_SERVERS_DIR) / "servers.env");
  std::string line;
  while (std::getline(settings, line)) {
    if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
  }
  return {};
}

ReadRow ReadCells(const std::vector<std::string>& cells) {
  ReadRow row;
  for (const auto& cell : cells) {
    if (cell.starts_with("V")) {
      row.emplace_back(cell.substr(1));
    } else {
      row.emplace_back();
    }
  }
  return row;
}

}  // namespace orvinel::testing
