#pragma once

#include <string>
#include <vector>

#include "engine/migration_settings.h"
#include "shell/workspace.h"

namespace orvinel::shell {

// One field of a selected table in the window's settings grid: as the source has it, and as the
// settings in use make it.
struct FieldSettingRow {
  std::string table;        // as listed
  std::string field;        // as the source names it
  std::string source_type;  // its type's name (ftString, ftMemo ...)
  std::string target;       // its name in the target
  std::string type;         // the type it is treated as
  bool skip = false;
};

// The fields of the selected tables (all when none is selected) in list and field order; a table
// that cannot be read has none.
std::vector<FieldSettingRow> FieldSettingRows(Workspace& workspace);

// The settings in use with the rows' names, types and skips: a field whose target and type are its
// own and that is not skipped needs no setting. Raises engine::ESettingsError, the settings left as
// they were, for rows the source cannot follow (an unknown type name, two fields of one name).
void SetFieldSettings(Workspace& workspace, const std::vector<FieldSettingRow>& rows);

// What the Table List shows beside a table the settings rename or skip: "skipped", "as <target>",
// or nothing.
std::string TableSettingMark(const engine::MigrationSettings& settings, const std::string& listed_name);

}  // namespace orvinel::shell
