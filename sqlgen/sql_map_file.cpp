#include "sqlgen/sql_map_file.h"

#include <cerrno>
#include <cstring>

#include "common/text_file.h"

namespace orvinel::sqlgen {

namespace {

class QuietNotices final : public Notices {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
};

bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  // A directory of that name is no file, as for the platform's file test.
  return std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error);
}

}  // namespace

std::filesystem::path SqlMapPath(const std::filesystem::path& directory) { return directory / "SQL Maps.txt"; }

std::filesystem::path FindSqlMapFile(const std::vector<std::filesystem::path>& directories) {
  for (const auto& directory : directories) {
    if (IsFile(SqlMapPath(directory))) return SqlMapPath(directory);
  }
  return directories.empty() ? SqlMapPath(".") : SqlMapPath(directories.front());
}

SqlMapSection FindSqlMapSection(const std::filesystem::path& map_path, const std::string& section_header) {
  SqlMapFile file;
  QuietNotices quiet;
  if (!OpenSqlMapFile(file, map_path, quiet)) return SqlMapSection::no_file;
  SqlMapSection found = SqlMapSection::no_section;
  std::string line;
  while (found == SqlMapSection::no_section && file.ReadLine(line)) {
    if (line == section_header) found = SqlMapSection::no_field_types;
  }
  while (found == SqlMapSection::no_field_types && file.ReadLine(line) && line != "END") {
    if (line.find("{FieldTypes}") != std::string::npos) found = SqlMapSection::usable;
  }
  CloseSqlMapFile(file);
  return found;
}

bool SqlMapFile::ReadLine(std::string& line) {
  std::streambuf* buffer = m_stream.rdbuf();
  if (!m_stream.is_open() || buffer == nullptr) {
    line.clear();
    return false;
  }
  return ReadTextLine(*buffer, line);
}

bool SqlMapFile::AtEnd() {
  std::streambuf* buffer = m_stream.rdbuf();
  return !m_stream.is_open() || buffer == nullptr || buffer->sgetc() == std::char_traits<char>::eof();
}

bool OpenSqlMapFile(SqlMapFile& file, const std::filesystem::path& path, Notices& notices) {
  if (!IsFile(path)) return false;
  file.m_stream.close();
  file.m_stream.clear();
  file.m_stream.open(path, std::ios::in | std::ios::binary);
  if (!file.m_stream.is_open()) {
    notices.ShowError("Error opening file please check File name");
    return false;
  }
  file.m_path = path;
  return true;
}

void CloseSqlMapFile(SqlMapFile& file) {
  const bool failed = file.m_stream.bad();
  const int reason = errno;
  file.m_stream.close();
  if (failed) {
    throw EFileError("Cannot read " + file.m_path.string() + ": " + std::strerror(reason));
  }
}

}  // namespace orvinel::sqlgen
