#include "engine/alias_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "common/ascii_text.h"
#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

constexpr std::string_view kLineBlanks = " \t\r";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void RaiseAliasFileError(const std::filesystem::path& file, int line, const std::string& what) {
  throw EDBEngineError(DBIERR_INVALIDPARAM, {{"File", file.string()}}, "line " + std::to_string(line) + ": " + what);
}

// No setting needs more; a longer line is a damaged or wrong file, and is not read whole.
constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Reads the next line without its "\n"; false at the end of the text.
bool ReadAliasLine(std::istream& in, std::string& line, int line_number, const std::filesystem::path& file) {
  line.clear();
  std::istream::int_type next = in.get();
  if (next == std::istream::traits_type::eof()) return false;
  for (; next != std::istream::traits_type::eof() && next != '\n'; next = in.get()) {
    if (line.size() == kMaxLineBytes) {
      RaiseAliasFileError(file, line_number, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
    }
    line.push_back(std::istream::traits_type::to_char_type(next));
  }
  return true;
}

std::vector<AliasDefinition> ParseAliasLines(std::istream& in, const std::filesystem::path& file) {
  std::vector<AliasDefinition> aliases;
  std::vector<int> section_lines;
  std::string raw;
  int line_number = 0;
  while (ReadAliasLine(in, raw, line_number + 1, file)) {
    ++line_number;
    // An editor may have put a byte-order mark in front of the first line.
    if (line_number == 1 && raw.starts_with(kByteOrderMark)) raw.erase(0, kByteOrderMark.size());
    const std::string line = Trim(raw, kLineBlanks);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      const std::string name = line.back() == ']' ? Trim(line.substr(1, line.size() - 2)) : std::string();
      if (name.empty()) RaiseAliasFileError(file, line_number, "a section is \"[NAME]\"");
      for (std::size_t i = 0; i < aliases.size(); ++i) {
        if (EqualsIgnoringCase(aliases[i].name, name)) {
          RaiseAliasFileError(file, line_number, "alias " + name + " is defined again (first on line " +
                                                     std::to_string(section_lines[i]) + ")");
        }
      }
      aliases.push_back({});
      aliases.back().name = name;
      section_lines.push_back(line_number);
      continue;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos) RaiseAliasFileError(file, line_number, "a setting is \"NAME=value\"");
    if (aliases.empty()) RaiseAliasFileError(file, line_number, "a setting stands before the first \"[NAME]\"");
    const std::string key = UpperAscii(Trim(line.substr(0, equals), kLineBlanks));
    const std::string value = Trim(line.substr(equals + 1), kLineBlanks);
    AliasDefinition& alias = aliases.back();
    if (key == "TYPE") {
      alias.type = UpperAscii(value);
    } else if (key == "PATH") {
      alias.path = value;
    } else if (key == "DEFAULT DRIVER") {
      alias.default_driver = UpperAscii(value);
    } else if (key == "DATABASE NAME") {
      alias.database_file = value;
    } else if (key == "SETTINGS") {
      alias.settings_file = value;
    } else if (key == "ENABLE BCD") {
      alias.options.enable_bcd = UpperAscii(value) != "FALSE";
    } else if (key == "LANGDRIVER") {
      alias.options.code_page = CodePageOfSetting(value);
      if (alias.options.code_page == 0) {
        RaiseAliasFileError(file, line_number,
                            "LANGDRIVER " + value + " names no code page (a number such as 850, or a language "
                            "driver name such as DB437US0 or DBWINUS0)");
      }
    }
  }
  for (std::size_t i = 0; i < aliases.size(); ++i) {
    AliasDefinition& alias = aliases[i];
    if (alias.type == kAccessAliasType) {
      if (alias.database_file.empty()) {
        RaiseAliasFileError(file, section_lines[i], "alias " + alias.name + " of type MSACCESS has no DATABASE NAME");
      }
      alias.default_driver = kAccessAliasType;
      if (alias.path.empty()) alias.path = alias.database_file.parent_path();
      continue;
    }
    if (alias.path.empty()) RaiseAliasFileError(file, section_lines[i], "alias " + alias.name + " has no PATH");
  }
  return aliases;
}

}  // namespace

std::filesystem::path DefaultAliasFile() {
  if (const char* named = std::getenv("ORVINEL_ALIASES"); named && *named) return named;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    return std::filesystem::path(config) / "orvinel" / "aliases.conf";
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / ".config" / "orvinel" / "aliases.conf";
}

std::vector<AliasDefinition> ReadAliasFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::exists(file, error)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in || std::filesystem::is_directory(file, error)) throw EDBEngineError(DBIERR_UNKNOWNFILE, {{"File", file.string()}});
  std::vector<AliasDefinition> aliases = ParseAliasLines(in, file);
  if (in.bad()) throw EDBEngineError(DBIERR_UNKNOWNFILE, {{"File", file.string()}});
  return aliases;
}

std::vector<AliasDefinition> ParseAliasText(const std::string& text, const std::filesystem::path& file) {
  std::istringstream in(text);
  return ParseAliasLines(in, file);
}

}  // namespace orvinel::engine
