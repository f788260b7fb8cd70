#pragma once

#include <string>
#include <vector>

#include "engine/field_types.h"

namespace orvinel::engine {

// Whether `field_names` are the fields of the primary index or of a unique index among `indexes`,
// in any order, letter case ignored: the fields a foreign key may refer to on every server.
bool IsUniqueKey(const std::vector<TIndexDef>& indexes, const std::vector<std::string>& field_names);

}  // namespace orvinel::engine
