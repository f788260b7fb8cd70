#pragma once

#include "engine/paradox/paradox_header.h"
#include "engine/table_structure.h"

namespace orvinel::engine::paradox {

// The one code page of a table's names and text (alpha and memo values), and what named it: the
// user's setting; from level 4 on the header's code-page word; for level-3.x tables, or a later one
// that records none, the language driver its sort order names; else Windows-1252.
TextCodePage ParadoxTextCodePage(const ParadoxHeader& table, const DriverOptions& options);

}  // namespace orvinel::engine::paradox
