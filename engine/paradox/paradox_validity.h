#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/dbi_types.h"
#include "engine/paradox/paradox_header.h"
#include "engine/table_files.h"

namespace orvinel::engine::paradox {

// What a table's .VAL file holds: validity checks in file order, and the referential-integrity
// constraints it takes part in (as dependent first, then as master), numbered from 1.
struct ParadoxValidity {
  std::vector<VCHKDesc> checks;
  std::vector<RINTDesc> constraints;
};

// Reads `val_file`, which belongs to the table whose header is `table`. A file that does not fit
// the table (other fields, field numbers past the table's) raises EDBEngineError naming it.
// Other tables' names are given as paths in the table's directory, looked up in `listings`.
ParadoxValidity ReadParadoxValidity(const std::filesystem::path& val_file, const ParadoxHeader& table, int code_page,
                                    DirectoryListings* listings);

// The same for the .VAL's bytes already read.
ParadoxValidity ParseParadoxValidity(std::span<const std::uint8_t> bytes, const std::filesystem::path& val_file,
                                     const ParadoxHeader& table, int code_page, DirectoryListings* listings);

}  // namespace orvinel::engine::paradox
