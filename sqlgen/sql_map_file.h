#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/notices.h"
#include "sqlgen/sql_maps.h"

namespace orvinel::sqlgen {

// The words of the map file's frame: the section that lists the servers, and the line that ends a section.
inline constexpr std::string_view kServersSection = "[Servers]";
inline constexpr std::string_view kSectionEnd = "END";

// A line of the map file that cannot be loaded; the message names the file and the line.
class ESqlMapError : public std::runtime_error {
 public:
  ESqlMapError(const std::filesystem::path& file, std::size_t line, const std::string& reason);
  std::size_t Line() const { return m_line; }

 private:
  std::size_t m_line;
};

// The map file "SQL Maps.txt" in a directory.
std::filesystem::path SqlMapPath(const std::filesystem::path& directory);

// The map file of the first directory that holds one; the first directory's when none does.
std::filesystem::path FindSqlMapFile(const std::vector<std::filesystem::path>& directories);

// What a map file offers a server: nothing (no file, or a directory), no section of that header,
// a section without "{FieldTypes}" line, or a section a script can be written with.
enum class SqlMapSection { no_file, no_section, no_field_types, usable };
SqlMapSection FindSqlMapSection(const std::filesystem::path& map_path, const std::string& section_header);

// Takes the next "~"-separated field off the front of `rest` (the "~" is dropped) into `field`.
// An empty `rest` gives an empty field.
void NextMapField(std::string& rest, std::string& field);

// Appends the servers of the map file's "[Servers]" section to `targets`, in file order. A line
// names the text before its first "~", after its first "=". Without the file: the notice
// "Cannot open SQL Maps.txt" and nothing appended.
void LoadServerList(const std::filesystem::path& map_path, Notices& notices, std::vector<std::string>& targets);

// Loads the section that follows the line `section_header` ("[PostgreSQL]") into `maps`: phrase
// lines up to the line holding "{FieldTypes}", type lines from it on (that line itself is entry 0).
// Returns the number of type entries filled, entry 0 included; 0 when the file cannot be opened
// (after the notice "Cannot open SQL Maps.txt", `maps` untouched), the section is missing, or it
// has no "{FieldTypes}" line. A phrase line whose key names no phrase is a notice naming its line;
// a malformed number, flag or date range, a control character in a line, a type line without its
// column type and a section without its END line raise ESqlMapError and leave `maps` untouched.
int LoadSqlMaps(const std::filesystem::path& map_path, const std::string& section_header, SqlMaps& maps,
                Notices& notices);

// The map file as the loaders read it: opened read-only, read line by line from the first line,
// closed before the loader returns.
class SqlMapFile {
 public:
  // Reads the next line without its end (CR LF, LF or a lone CR); false at the end of the file.
  bool ReadLine(std::string& line);
  // The number of the line ReadLine gave last, from 1.
  std::size_t LineNumber() const { return m_line; }

 private:
  friend bool OpenSqlMapFile(SqlMapFile& file, const std::filesystem::path& path, Notices& notices);
  friend void CloseSqlMapFile(SqlMapFile& file);
  std::ifstream m_stream;
  std::filesystem::path m_path;
  std::size_t m_line = 0;
};

// False without a notice when no file is at `path`; false after the error notice "Error opening
// file please check File name" when the file is there but cannot be opened.
bool OpenSqlMapFile(SqlMapFile& file, const std::filesystem::path& path, Notices& notices);

// Closes the file; a read that failed on the way raises EFileError naming the file.
void CloseSqlMapFile(SqlMapFile& file);

}  // namespace orvinel::sqlgen
