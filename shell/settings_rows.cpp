/*
 * Turns migration settings into rows to edit, and edited rows back into settings. FieldSettingRows
 * reads a snapshot of each selected table and lays the settings over the field's own name and
 * type. SetFieldSettings edits a copy, prunes entries that hold nothing and hands the result to
 * the workspace, so an exception on the way changes nothing there.
 */
#include "shell/settings_rows.h"

#include <algorithm>

#include "engine/database_snapshot.h"
#include "engine/table_files.h"

namespace orvinel::shell {

std::vector<FieldSettingRow> FieldSettingRows(Workspace& workspace) {
  const engine::MigrationSettings& settings = workspace.Settings();
  std::vector<FieldSettingRow> rows;
  for (const auto& name : workspace.state.Tables.SelectedTables()) {
    const engine::TableSnapshot table =
        engine::ReadTableSnapshot(workspace.session(), workspace.SourceDatabase(), name);
    const engine::TableSetting* table_setting = settings.Table(name);
    for (const auto& field : table.fields) {
      FieldSettingRow row{name, field.Name, std::string(engine::FieldTypeNames[field.DataType]), field.Name,
                          std::string(engine::FieldTypeNames[field.DataType])};
      // A table or field without an entry keeps the source's name and type set above.
      if (const engine::FieldSetting* setting = table_setting ? table_setting->Field(field.Name) : nullptr) {
        if (setting->target) row.target = *setting->target;
        if (setting->type) row.type = std::string(engine::FieldTypeNames[*setting->type]);
        row.skip = setting->skip;
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

void SetFieldSettings(Workspace& workspace, const std::vector<FieldSettingRow>& rows) {
  engine::MigrationSettings settings = workspace.Settings();
  for (const auto& row : rows) {
    engine::TableSetting& table = settings.TableFor(row.table);
    engine::FieldSetting& field = table.FieldFor(row.field);
    // The comparison minds case: for field "Name", a target of "Name" or "" clears the setting,
    // while "NAME" is kept as a rename.
    field.target = row.target.empty() || row.target == row.field ? std::nullopt : std::optional(row.target);
    field.skip = row.skip;
    field.type.reset();
    if (!engine::EqualsIgnoringCase(row.type, row.source_type)) {
      const auto* const named =
          std::find_if(engine::FieldTypeNames.begin(), engine::FieldTypeNames.end(),
                       [&](std::string_view type) { return engine::EqualsIgnoringCase(std::string(type), row.type); });
      // The first entry of FieldTypeNames is refused like an unknown name. A row still showing its
      // source type never gets here.
      if (named == engine::FieldTypeNames.end() || named == engine::FieldTypeNames.begin()) {
        throw engine::ESettingsError(settings.file, 0,
                                     "table " + row.table + ", field " + row.field + ": " + row.type +
                                         " is no field type of the map file's {FieldTypes}");
      }
      // The position in FieldTypeNames becomes the enum value, so both must keep the same order.
      field.type = static_cast<engine::TFieldType>(named - engine::FieldTypeNames.begin());
    }
  }
  // What needs no setting leaves the file, so that it says only what was decided.
  for (auto& table : settings.tables) {
    // Rows carry no blank or trim, so a field set only in those must survive here.
    std::erase_if(table.fields, [](const engine::FieldSetting& field) {
      return !field.target && !field.skip && !field.type && field.blank == engine::BlankText::as_read &&
             field.trim == engine::TrimText::none;
    });
  }
  // Runs after the fields are pruned, since a table can become empty only then.
  std::erase_if(settings.tables, [](const engine::TableSetting& table) {
    return table.fields.empty() && !table.target && !table.skip && table.code_page == 0 && table.bad_values.empty() &&
           !table.deleted_records && table.from.empty();
  });
  workspace.SetSettings(std::move(settings));
}

std::string TableSettingMark(const engine::MigrationSettings& settings, const std::string& listed_name) {
  const engine::TableSetting* table = settings.Table(listed_name);
  if (table == nullptr) return {};
  // Skip wins over a rename when a table has both.
  if (table->skip) return "skipped";
  if (table->target) return "as " + *table->target;
  return {};
}

}  // namespace orvinel::shell
