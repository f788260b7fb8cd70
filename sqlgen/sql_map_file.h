#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/notices.h"

namespace orvinel::sqlgen {

// The map file "SQL Maps.txt" in a directory.
std::filesystem::path SqlMapPath(const std::filesystem::path& directory);

// The map file of the first directory that holds one; the first directory's when none does.
std::filesystem::path FindSqlMapFile(const std::vector<std::filesystem::path>& directories);

// What a map file offers a server: nothing (no file, or a directory), no section of that header,
// a section without "{FieldTypes}" line, or a section a script can be written with.
enum class SqlMapSection { no_file, no_section, no_field_types, usable };
SqlMapSection FindSqlMapSection(const std::filesystem::path& map_path, const std::string& section_header);

// The map file as both loaders read it: opened read-only, read line by line from the first line,
// closed before the loader returns.
class SqlMapFile {
 public:
  // Reads the next line without its end (CR LF, LF or a lone CR); false at the end of the file.
  bool ReadLine(std::string& line);
  bool AtEnd();

 private:
  friend bool OpenSqlMapFile(SqlMapFile& file, const std::filesystem::path& path, Notices& notices);
  friend void CloseSqlMapFile(SqlMapFile& file);
  std::ifstream m_stream;
  std::filesystem::path m_path;
};

// False without a notice when no file is at `path`; false after the error notice "Error opening
// file please check File name" when the file is there but cannot be opened.
bool OpenSqlMapFile(SqlMapFile& file, const std::filesystem::path& path, Notices& notices);

// Closes the file; a read that failed on the way raises EFileError naming the file.
void CloseSqlMapFile(SqlMapFile& file);

}  // namespace orvinel::sqlgen
