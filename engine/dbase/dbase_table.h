#pragma once

#include <filesystem>
#include <vector>

#include "engine/table_structure.h"

namespace orvinel::engine {

// Reads the structure of a dBASE or FoxPro table from its .DBF header and its production index
// (.MDX, or the structural .CDX). Only headers are read.
TableStructure ReadDbaseTable(const std::filesystem::path& dbf_file, const DriverOptions& options);

struct DbfHeader;

// The code page of the table's text: a .cpg file beside it names it and wins; otherwise the
// header's mark. 0 when neither names one.
int DbfCodePage(const std::filesystem::path& dbf_file, const DbfHeader& header);

// The table's fields as its structure reports them: hidden system columns left out, field
// numbers counted over every descriptor.
std::vector<TFieldDef> DbfFieldDefinitions(const std::filesystem::path& dbf_file, const DbfHeader& header,
                                           int code_page, const DriverOptions& options);

}  // namespace orvinel::engine
