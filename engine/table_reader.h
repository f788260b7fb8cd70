#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/field_types.h"
#include "engine/session.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// The file of a table in a database: the name as given (extension kept), letter case ignored;
// a name without extension gets the database's default driver's extension.
std::filesystem::path LocateTable(const DbiDatabase& database, const std::string& table_name, TTableType type);

// A table's structure, read with the driver its type (or, for ttDefault, its extension) names the
// first time the operation's database handle is asked for it. Errors carry the table's path as
// context "Table"; warnings go to the database's session when it is read.
std::shared_ptr<const TableStructure> ReadTableStructure(const DbiDatabase& database, const std::string& table_name,
                                                         TTableType type);

}  // namespace orvinel::engine
