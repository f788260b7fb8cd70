#pragma once

#include <string>
#include <string_view>

#include "common/line_list.h"

namespace orvinel::pascalgen {

// The unit name a file gives its unit: Free Pascal finds a unit only in a file named after it, so
// the file's name without its extension; empty when that cannot be a Pascal identifier (letters,
// digits and "_", not starting with a digit).
std::string UnitNameOfFile(std::string_view file_name);

// Names the unit after the file it is saved as (`file_name`, no folder): the unit line and the
// header's unit name in `unit`, the uses line in `library_project`. Lines that are not there (an
// edited text, no project) are left as they are.
void NameUnitAfterFile(LineList& unit, LineList& library_project, const std::string& file_name);

}  // namespace orvinel::pascalgen
