#pragma once

#include <filesystem>
#include <vector>

#include "engine/dbase/index_tag.h"

namespace orvinel::engine::dbase {

// The tags of a production .MDX in tag-table order (creation order). Names and expressions are
// decoded with `code_page` (0: unknown). Only the file header, the tag table and the tag headers
// are read; a damaged one raises EDBEngineError naming the file.
std::vector<IndexTag> ReadMdxTags(const std::filesystem::path& mdx_file, int code_page);

}  // namespace orvinel::engine::dbase
