#pragma once

#include <string>
#include <string_view>

#include "pascalgen/creation_unit_state.h"

namespace orvinel::pascalgen {

enum class ProcedureKind { ReferentialIntegrity, ValidityCheck };

// Adds "procedure <head>;" to the declarations and the head's name to the declared names.
void DeclareProcedure(CreationUnitState& state, const std::string& head);

// Declares the procedure in the name list and opens its text: an empty line, the head, the
// record variable of its kind, "begin".
void WriteProcedureHead(CreationUnitState& state, const std::string& head, ProcedureKind kind);

// Closes a procedure's text: an empty line, "end;", an empty line.
void WriteProcedureTail(CreationUnitState& state);

}  // namespace orvinel::pascalgen
