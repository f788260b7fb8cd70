#pragma once

#include <cstdint>
#include <string>

#include "engine/dbase/index_file.h"

namespace orvinel::engine::dbase {

// A tag name or key expression read from an index file at `offset`, checked to be text (not
// empty, no control bytes) and decoded to UTF-8; anything else raises the file's error.
std::string IndexText(const IndexFile& file, std::uint64_t offset, const std::string& raw, const std::string& what,
                      int code_page);

}  // namespace orvinel::engine::dbase
