#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/field_types.h"
#include "engine/session.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// The databases a directory holds beside their tables' files (Visual FoxPro containers), read once
// for the handle; a container that cannot be read is left out with a warning, its tables then
// being the directory's free tables. None for a database held in one file.
const std::vector<DbiDatabase::DatabaseBesideTables>& DatabasesBesideTables(const DbiDatabase& database);

// The file of a table in a database: the name as given (extension kept), letter case ignored;
// a name without extension gets the database's default driver's extension. A name without
// extension that a container of the directory holds (letter case ignored) is that table, at the
// container's path followed by the name.
std::filesystem::path LocateTable(const DbiDatabase& database, const std::string& table_name, TTableType type);

// A table's structure, read with the driver its type (or, for ttDefault, its extension) names the
// first time the operation's database handle is asked for it. Errors carry the table's path as
// context "Table"; warnings go to the database's session when it is read.
std::shared_ptr<const TableStructure> ReadTableStructure(const DbiDatabase& database, const std::string& table_name,
                                                         TTableType type);

}  // namespace orvinel::engine
