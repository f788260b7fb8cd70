#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvinel::testing {

// Text ("ASCII") tables: a .TXT data file and the .SCH schema that describes it.

struct AsciiField {
  std::string name;
  std::string type = "CHAR";  // CHAR, FLOAT, NUMBER, BOOL, LONGINT, DATE, TIME, TIMESTAMP
  int width = 10;
  int decimals = 0;
};

// How the data file is laid out: FIXED columns, or VARYING (delimited) values.
struct AsciiLayout {
  bool varying = false;
  char delimiter = '"';  // VARYING: encloses character values
  char separator = ',';  // VARYING: between values
  std::string charset = "ascii";
};

// The schema text: offsets run on as the sum of the widths before each field.
std::string SchemaText(const std::string& table_name, const std::vector<AsciiField>& fields,
                       const AsciiLayout& layout = {});

// Writes <base>.TXT (the given lines as they are, each ended by CR LF) and <base>.SCH into the directory.
void WriteAsciiTable(const std::filesystem::path& directory, const std::string& base,
                     const std::vector<AsciiField>& fields, const std::vector<std::string>& lines = {},
                     const AsciiLayout& layout = {});

}  // namespace orvinel::testing
