#pragma once

#include <filesystem>
#include <string>

#include "engine/field_types.h"
#include "engine/session.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// The file of a table in a database: the name as given (extension kept), letter case ignored;
// a name without extension gets the database's default driver's extension.
std::filesystem::path LocateTable(const DbiDatabase& database, const std::string& table_name, TTableType type);

// Reads a table's structure with the driver its type (or, for ttDefault, its extension) names.
// Errors carry the table's path as context "Table"; warnings also go to the database's session.
TableStructure ReadTableStructure(const DbiDatabase& database, const std::string& table_name, TTableType type);

}  // namespace orvinel::engine
