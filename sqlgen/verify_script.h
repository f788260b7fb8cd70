#pragma once

#include <filesystem>
#include <string>

#include "common/line_list.h"
#include "sqlgen/data_problems.h"
#include "sqlgen/sql_maps.h"

namespace orvinel::sqlgen {

// Whether the section words a verification script: it names its digest and has VerifyTable.
bool HasVerifyPhrases(const tSQLStrings& phrases);

// The verification script of the tables a data script wrote, from their figures in `summary`, for
// the server section loaded into `maps`: first each table's presence (a missing one fails with a
// line naming it, before the script keeps anything on the server), then per table one line kept:
// "OK table: n rows" (with the rows the data script set aside), or "MISMATCH table: ..." with the
// first figure that differs (the rows, or a column's count of values, digest, least or greatest
// value), the value the server found and the one expected; at the end the lines are shown and the
// script fails when one of them is not OK. Raises EDataError naming `server` when the section has
// no verification phrases.
LineList VerifyScript(const SqlMaps& maps, const std::string& server, const DataSummary& summary);

// The same for the server section "[" + target + "]" of the map file, loaded anew (what the load
// would tell was told when the data script loaded it).
LineList VerifyScript(const DataSummary& summary, const std::string& target, const std::filesystem::path& map_path);

// Whether the section "[" + target + "]" of the map file words a verification script.
bool SectionVerifies(const std::string& target, const std::filesystem::path& map_path);

}  // namespace orvinel::sqlgen
