#pragma once

#include "engine/database_snapshot.h"
#include "pascalgen/creation_unit_state.h"

namespace orvinel::pascalgen {

// Appends to the state the procedure that restores every constraint in which the table is the
// dependent side, or a comment line when the table has no constraints at all. A table that is
// only the master side gets nothing but still needs AddRI.
void GenerateRiProcedure(const engine::TableSnapshot& detail, CreationUnitState& state);

}  // namespace orvinel::pascalgen
