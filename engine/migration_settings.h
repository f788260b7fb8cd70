#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/field_types.h"
#include "engine/row_reading.h"

namespace orvinel::engine {

// A settings file that cannot be used: its message names the file and the line.
class ESettingsError : public std::runtime_error {
 public:
  ESettingsError(const std::filesystem::path& file, int line, const std::string& what);
};

// The user's decisions for one field, by its name in the source.
struct FieldSetting {
  std::string field;
  int line = 0;  // the first line that names the field
  std::optional<std::string> target;
  int target_line = 0;
  bool skip = false;
  std::optional<TFieldType> type;  // the type the field is treated as
  BlankText blank = BlankText::as_read;
  TrimText trim = TrimText::none;
};

// The user's decisions for one table, by its name in the source.
struct TableSetting {
  std::string table;
  int line = 0;  // its section's
  std::optional<std::string> target;
  int target_line = 0;
  bool skip = false;
  int code_page = 0;       // 0: as its header and the run's settings say
  std::string bad_values;  // SKIP, NULL or STOP; empty: as the run says
  bool deleted_records = false;
  int deleted_line = 0;
  std::vector<std::string> from;  // the tables whose rows fill this one, in order; empty: its own
  int from_line = 0;
  std::vector<FieldSetting> fields;

  // The setting of a field of this name (exact, else ASCII letter case aside), if any.
  const FieldSetting* Field(const std::string& name) const;
  // The same, added when there is none.
  FieldSetting& FieldFor(const std::string& name);
};

// A migration settings file: one "[TABLE]" section a table with TARGET, SKIP, CODEPAGE, BADVALUES,
// DELETED and FROM, and "FIELD.KEY=value" lines for its fields (TARGET, SKIP, TYPE, BLANK, TRIM).
struct MigrationSettings {
  std::filesystem::path file;
  std::vector<TableSetting> tables;

  bool empty() const { return tables.empty(); }
  // The section of a table listed by this name: the section's name equals it, or its name without
  // extension, ASCII letter case aside.
  const TableSetting* Table(const std::string& listed_name) const;
  // The same, a section added for the table when there is none.
  TableSetting& TableFor(const std::string& listed_name);
};

// Reads a settings file; ESettingsError for a file that cannot be read or a line that is not one
// of the above (an unknown key or value, a field type the map file does not know, a table or field
// given twice).
MigrationSettings ReadMigrationSettings(const std::filesystem::path& file);

// The same for the text of a settings file; `file` names it in errors.
MigrationSettings ParseMigrationSettings(const std::string& text, const std::filesystem::path& file);

// The lines of a settings file that ParseMigrationSettings reads as `settings`: a section a table,
// with the keys that differ from the defaults.
std::vector<std::string> MigrationSettingsLines(const MigrationSettings& settings);

// Whether a settings section named `section` stands for the table listed as `listed_name`.
bool NamesTable(const std::string& section, const std::string& listed_name);

}  // namespace orvinel::engine
