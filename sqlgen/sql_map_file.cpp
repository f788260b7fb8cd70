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

std::string LinePlace(const std::filesystem::path& file, std::size_t line) {
  return "\"" + file.string() + "\" line " + std::to_string(line) + ": ";
}

// A line "[...]" without "~" starts a section; met inside another one, that one lacks its END.
bool IsSectionHeader(const std::string& line) {
  return line.size() >= 2 && line.front() == '[' && line.back() == ']' && line.find('~') == std::string::npos;
}

// The first control character of a line (NUL, ESC, ...) as the error tells it; empty when none.
std::string ControlCharacter(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      return std::string("the control character 0x") + kHex[byte >> 4] + kHex[byte & 0xF] + " at byte " +
             std::to_string(i + 1);
    }
  }
  return {};
}

// Reads the section's lines after its header up to END into `maps`. A section must end with its
// END line: without one the next section's lines would be taken for this one's.
int LoadSection(SqlMapFile& file, const std::filesystem::path& map_path, const std::string& section_header,
                SqlMaps& maps, Notices& notices) {
  const std::size_t header_line = file.LineNumber();
  std::string line;
  std::size_t count = 0;
  bool in_types = false;
  bool ended = false;
  while (!ended && file.ReadLine(line)) {
    ended = line == kSectionEnd;
    if (ended || line.empty()) continue;
    if (IsSectionHeader(line)) {
      throw ESqlMapError(map_path, file.LineNumber(),
                         "the section " + section_header + " of line " + std::to_string(header_line) +
                             " has no END line before the next section " + line);
    }
    if (const std::string control = ControlCharacter(line); !control.empty()) {
      throw ESqlMapError(map_path, file.LineNumber(), "the line holds " + control);
    }
    const bool field_types_line = line.find("{FieldTypes}") != std::string::npos;
    if (field_types_line) in_types = true;
    if (in_types) {
      if (count >= maps.TypeMap.size()) maps.TypeMap.resize(count + 1);
      maps.TypeMap[count] = ParseTypeLine(line);
      if (!field_types_line && maps.TypeMap[count].SqlType.empty()) {
        throw ESqlMapError(map_path, file.LineNumber(),
                           "the type line for " + maps.TypeMap[count].TypeName + " has no column type");
      }
      ++count;
      continue;
    }
    bool known = false;
    try {
      known = ParsePhraseLine(line, maps.SqlPhrases);
    } catch (const EPhraseValue& error) {
      throw ESqlMapError(map_path, file.LineNumber(), error.what());
    }
    if (!known) {
      std::string key;
      NextMapField(line, key);
      notices.ShowMessage(LinePlace(map_path, file.LineNumber()) + "the section " + section_header +
                          " has no phrase \"" + key + "\"; the line is ignored.");
    }
  }
  if (!ended) {
    throw ESqlMapError(map_path, header_line, "the section " + section_header + " has no END line");
  }
  return static_cast<int>(count);
}

}  // namespace

ESqlMapError::ESqlMapError(const std::filesystem::path& file, std::size_t line, const std::string& reason)
    : std::runtime_error(LinePlace(file, line) + reason + "."), m_line(line) {}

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
  while (found == SqlMapSection::no_field_types && file.ReadLine(line) && line != kSectionEnd) {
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
  if (!ReadTextLine(*buffer, line)) return false;
  ++m_line;
  return true;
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
  file.m_line = 0;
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

void NextMapField(std::string& rest, std::string& field) {
  const auto tilde = rest.find('~');
  if (tilde == std::string::npos) {
    field = std::move(rest);
    rest.clear();
    return;
  }
  field = rest.substr(0, tilde);
  rest.erase(0, tilde + 1);
}

void LoadServerList(const std::filesystem::path& map_path, Notices& notices, std::vector<std::string>& targets) {
  SqlMapFile file;
  if (!OpenSqlMapFile(file, map_path, notices)) {
    notices.ShowMessage("Cannot open SQL Maps.txt");
    return;
  }
  std::string line;
  while (file.ReadLine(line) && line != kServersSection) {
  }
  while (file.ReadLine(line) && line != kSectionEnd) {
    if (line.empty()) continue;
    std::string name;
    NextMapField(line, name);
    const auto equals = name.find('=');
    targets.push_back(equals == std::string::npos ? name : name.substr(equals + 1));
  }
  CloseSqlMapFile(file);
}

int LoadSqlMaps(const std::filesystem::path& map_path, const std::string& section_header, SqlMaps& maps,
                Notices& notices) {
  SqlMapFile file;
  if (!OpenSqlMapFile(file, map_path, notices)) {
    notices.ShowMessage("Cannot open SQL Maps.txt");
    return 0;
  }
  std::string line;
  bool found = false;
  while (!found && file.ReadLine(line)) found = line == section_header;
  int count = 0;
  if (found) {
    // Into a copy, so that a line that cannot be loaded leaves the maps as they were.
    SqlMaps loaded = maps;
    count = LoadSection(file, map_path, section_header, loaded, notices);
    maps = std::move(loaded);
  }
  CloseSqlMapFile(file);
  return count;
}

}  // namespace orvinel::sqlgen
