#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_files.h"

namespace orvinel::engine::ascii {

// One FieldN line of a text table's schema: name, type, width, decimals (and an offset we do not need).
struct SchemaField {
  std::string name;
  std::string type;  // upper case: CHAR, FLOAT, NUMBER, BOOL, LONGINT, DATE, TIME, TIMESTAMP
  int width = 0;
  int decimals = 0;
  int offset = -1;  // start column in a FIXED file, when given
};

struct Schema {
  std::string file_type;  // FIXED or VARYING
  std::string charset;    // language driver name, as written ("ascii")
  char delimiter = '"';   // VARYING: encloses character values
  char separator = ',';   // VARYING: between values
  std::vector<SchemaField> fields;
};

// Parses the INI-style text of a .SCH file. The section named `table_base` is read (letter case
// ignored), or the first section when none has that name. A line that is not a section, a
// comment or a key, a field line that does not parse, a gap in the field numbers or a schema
// without fields raises EDBEngineError naming `file_name` and the line.
Schema ParseSchema(std::string_view text, const std::string& table_base, const std::string& file_name);

// The schema of a text table: the .SCH file of the same base name beside it (letter case ignored),
// parsed. A missing schema file or one too large to be a schema raises EDBEngineError naming it.
Schema ReadSchemaOf(const std::filesystem::path& txt_file, DirectoryListings* listings);

}  // namespace orvinel::engine::ascii
