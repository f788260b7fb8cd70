#pragma once

#include <filesystem>
#include <vector>

#include "engine/field_types.h"
#include "engine/paradox/paradox_header.h"
#include "engine/table_files.h"

namespace orvinel::engine::paradox {

// The table's indexes as the dataset layer lists them: the primary index (nameless, from the
// table header's key fields, checked against the .PX when there is one), then the .Xnn indexes
// by field number, then the .XGn indexes by number. `fields` are the table's decoded fields.
std::vector<TIndexDef> ReadParadoxIndexes(const std::filesystem::path& db_file, const ParadoxHeader& table,
                                          const std::vector<TFieldDef>& fields, int code_page,
                                          DirectoryListings* listings);

}  // namespace orvinel::engine::paradox
