#pragma once

#include <filesystem>

#include "engine/ascii/sch_schema.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// The one code page of a text table's values, and what named it: the user's setting; the language
// driver the schema's CHARSET names (its digits, as in ANSII850 or DB437US0; Windows ANSI for the WIN
// and ANSI drivers; code page 850 for "ascii", the engine's own); else code page 850, as for "ascii".
TextCodePage AsciiTextCodePage(const ascii::Schema& schema, const DriverOptions& options);

// Reads the structure of a text table from the .SCH schema beside its .TXT file.
TableStructure ReadAsciiTable(const std::filesystem::path& txt_file, const DriverOptions& options);

}  // namespace orvinel::engine
