#pragma once

#include <string>
#include <vector>

#include "engine/field_types.h"

namespace orvinel::engine {

// Whether `field_names` are the fields of the primary index among `indexes`, in any order, letter
// case ignored. The primary key is the one key a table script declares (its other indexes, unique
// ones too, become plain indexes), so it is the only one a foreign key can refer to on every server.
bool IsPrimaryKey(const std::vector<TIndexDef>& indexes, const std::vector<std::string>& field_names);

}  // namespace orvinel::engine
