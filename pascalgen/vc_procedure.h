#pragma once

#include <string>

#include "engine/database_snapshot.h"
#include "pascalgen/creation_unit_state.h"

namespace orvinel::pascalgen {

// Appends to the state the procedure that restores the table's validity checks, one AddVC call
// per checked field; nothing for a table without checks. The picture and lookup lines are
// written only for the driver type "PARADOX".
void GenerateVcProcedure(const engine::TableSnapshot& detail, CreationUnitState& state, const std::string& driver_type);

}  // namespace orvinel::pascalgen
