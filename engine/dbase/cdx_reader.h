#pragma once

#include <filesystem>
#include <vector>

#include "engine/dbase/index_tag.h"

namespace orvinel::engine::dbase {

// The tags of a FoxPro compound .CDX in the order of its tag-name directory. Only the directory's
// nodes and the tag headers are read; a damaged one raises EDBEngineError naming the file.
std::vector<IndexTag> ReadCdxTags(const std::filesystem::path& cdx_file, int code_page);

}  // namespace orvinel::engine::dbase
