#pragma once

#include <filesystem>
#include <string>

#include "common/line_list.h"
#include "common/tables_list.h"
#include "engine/database_snapshot.h"

namespace orvinel::testing {

// A small shop database in Paradox tables, written into the directory: customer.db and parts.db
// are only masters; orders.db depends on customer.db and has checks with and without values;
// items.db (two-field key) depends on orders.db and parts.db; shipments.db depends on items.db
// over two fields; notes.db has neither constraints nor checks.
void WriteShopDatabase(const std::filesystem::path& directory);

// Tables whose names, fields, indexes, constraint and check values hold quotes, a brace and
// control characters: o'hara.db depends on odd}name.db.
void WriteQuotedNamesDatabase(const std::filesystem::path& directory);

// The tables of a directory as the Tables List shows them (sorted, none selected).
TablesList ListTables(const std::filesystem::path& directory);

// The creation unit and library project for the tables of a directory, as Process List makes
// them, with the stamp 12/13/2026 04:52.
struct GeneratedCode {
  LineList unit;
  LineList project;
};
GeneratedCode GenerateCode(const std::filesystem::path& directory, const TablesList& tables, bool library_mode);
// The same for tables stated in memory.
GeneratedCode GenerateCode(const engine::DatabaseSnapshot& snapshot, bool library_mode);

}  // namespace orvinel::testing
