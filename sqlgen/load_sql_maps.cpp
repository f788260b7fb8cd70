#include "sqlgen/load_sql_maps.h"

#include "sqlgen/next_map_field.h"
#include "sqlgen/sql_map_file.h"

namespace orvinel::sqlgen {
namespace {

tTypeMap ParseTypeLine(std::string line) {
  tTypeMap entry;
  std::string null_flag;
  NextMapField(line, entry.TypeName);
  NextMapField(line, entry.SqlType);
  NextMapField(line, null_flag);
  NextMapField(line, entry.DefaultFormat);
  NextMapField(line, entry.DataFormat);
  entry.UsesNullPhrase = !null_flag.empty();
  return entry;
}

}  // namespace

int LoadSqlMaps(const std::filesystem::path& map_path, const std::string& section_header, SqlMaps& maps,
                Notices& notices) {
  SqlMapFile file;
  if (!OpenSqlMapFile(file, map_path, notices)) {
    notices.ShowMessage("Cannot open SQL Maps.txt");
    return 0;
  }
  std::string line;
  bool found = false;
  while (file.ReadLine(line)) {
    if (line == section_header) {
      found = true;
      break;
    }
  }
  std::size_t count = 0;
  bool in_types = false;
  while (found && file.ReadLine(line) && line != "END") {
    if (line.find("{FieldTypes}") != std::string::npos) in_types = true;
    if (line.empty()) continue;
    if (in_types) {
      if (count >= maps.TypeMap.size()) maps.TypeMap.resize(count + 1);
      maps.TypeMap[count] = ParseTypeLine(line);
      ++count;
    } else {
      ParsePhraseLine(line, maps.SqlPhrases);
    }
  }
  CloseSqlMapFile(file);
  return static_cast<int>(count);
}

}  // namespace orvinel::sqlgen
