#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/tables_list.h"
#include "tests/sqlgen_servers/sql_server.h"

namespace orvinel::testing {

// A folder of tables is named with a trailing "/"; an Access database by its file.
std::string DatabaseName(const std::filesystem::path& source);

// The tables of a source as the Tables List shows them.
TablesList SourceTables(const std::filesystem::path& source);

// Sources the server tests load, by label: `shop` (when not empty), the bundled examples, and the
// real-world Paradox folders, dBASE folders and Access files that are present.
std::vector<std::pair<std::string, std::filesystem::path>> SourceFolders(const std::filesystem::path& shop);

// Writes the table and data scripts of a source as the command line does (for the server's
// section of the shipped map file, into `work`) and runs both on the server.
void LoadSource(SqlServer& server, const std::filesystem::path& source, const std::filesystem::path& work);

// The longest name the script of a source writes: tables, fields, and "<table>_<index>".
std::size_t LongestName(const std::filesystem::path& source);

}  // namespace orvinel::testing
