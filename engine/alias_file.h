#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/table_structure.h"

namespace orvinel::engine {

// A standard alias: a name for a directory of tables and the settings to read them with.
struct AliasDefinition {
  std::string name;
  std::string type = "STANDARD";
  std::filesystem::path path;
  std::string default_driver = "PARADOX";
  DriverOptions options;
  std::filesystem::path database_file;  // an MSACCESS alias's .mdb or .accdb file
  std::filesystem::path settings_file;  // the migration settings its tables are written with; empty: none
};

// The alias type of a Microsoft Access database: DATABASE NAME names its file.
inline constexpr const char* kAccessAliasType = "MSACCESS";

// The alias file named by ORVINEL_ALIASES, else $XDG_CONFIG_HOME/orvinel/aliases.conf
// (~/.config/orvinel/aliases.conf when XDG_CONFIG_HOME is unset).
std::filesystem::path DefaultAliasFile();

// Reads an INI-style alias file: one "[NAME]" section per alias with TYPE, PATH, DEFAULT DRIVER,
// ENABLE BCD, LANGDRIVER (the code page of tables whose headers name none or the wrong one) and
// SETTINGS (a migration settings file), or for TYPE=MSACCESS the file as DATABASE NAME (keys in any case, ";" and "#"
// start comment lines). A missing file means no
// aliases; a file that exists but cannot be read raises EDBEngineError naming the file, and a
// malformed line, a line longer than 64 KB (not read whole), a section without PATH (DATABASE NAME
// for MSACCESS) or a name given twice one naming the file and line.
std::vector<AliasDefinition> ReadAliasFile(const std::filesystem::path& file);

// The same for the text of an alias file; `file` names it in errors.
std::vector<AliasDefinition> ParseAliasText(const std::string& text, const std::filesystem::path& file);

}  // namespace orvinel::engine
