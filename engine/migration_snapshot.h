#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/database_snapshot.h"
#include "engine/migration_settings.h"
#include "engine/session.h"

namespace orvinel::engine {

// The table of `source_tables` (the source's tables as listed) that a settings section or FROM
// entry names: the same name, else the name without extension, ASCII letter case aside; null for
// none.
const std::string* ListedTable(const std::string& section, const std::vector<std::string>& source_tables);

// Raises ESettingsError, naming the settings line, for a section or a FROM entry that names no
// table of `source_tables` (the source's tables as listed), and for two tables that the settings
// give the same name in the target (ASCII letter case aside).
void CheckSettingsTables(const MigrationSettings& settings, const std::vector<std::string>& source_tables);

// The names the listed tables get in the target, in their order: tables that settings skip, or
// whose rows another table takes, left out; renamed tables by their target names with their
// extensions.
std::vector<std::string> TargetTableNames(const MigrationSettings& settings, const std::vector<std::string>& listed);

// The code page and deleted-records settings of the tables, for the session to read them with:
// a table named in a FROM list is read as the table whose rows it fills, unless it has its own.
std::vector<TableReading> TableReadingsOf(const MigrationSettings& settings);

// Makes the snapshot what the target will hold, so that every output follows the settings
// without knowing them: skipped tables and fields are gone; renamed ones carry their target
// names (in indexes, checks, links and masters too, the source name kept in `source_name` and a
// note); fields carry the type they are treated as; a FROM table reads the rows of its list, the
// other tables of the list are gone; `rows` says how each table's rows are read. `read_table`
// reads a FROM table's structure. Raises ESettingsError for a field a table does not have, two
// fields given one name, a FROM table of another shape (naming the difference), or DELETED for a
// family that keeps no deleted records.
void ApplyMigrationSettings(const MigrationSettings& settings, DatabaseSnapshot& snapshot,
                            const std::function<TableSnapshot(const std::string&)>& read_table);

}  // namespace orvinel::engine
