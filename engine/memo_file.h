#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/field_types.h"
#include "engine/table_files.h"

namespace orvinel::engine {

// True for the field types whose contents live in the table's memo file, not in the record.
bool KeptInMemoFile(TFieldType type);

// A table whose fields keep contents in a memo file, with no file of the table's base name and
// one of `extensions` beside it: the warning naming the missing file (the first extension). The
// structure is whole without it, so reading goes on; only the contents are lost.
std::optional<std::string> MissingMemoFileWarning(const std::filesystem::path& table_file,
                                                  const std::vector<TFieldDef>& fields,
                                                  std::initializer_list<const char*> extensions,
                                                  DirectoryListings* listings);

}  // namespace orvinel::engine
