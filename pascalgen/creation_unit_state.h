#pragma once

#include <string>
#include <unordered_set>

#include "common/line_list.h"

namespace orvinel::pascalgen {

// The working state of one creation-unit run, shared by the per-table generators.
struct CreationUnitState {
  LineList ProcedureNameList;  // one "procedure ...;" declaration per generated procedure
  std::unordered_set<std::string> DeclaredNames;  // their names in lower case, for clash checks
  LineList ProcedureTextList;  // the per-table procedures' text
  bool NeedAddRI = false;      // some table reported a referential-integrity constraint
  bool NeedAddVC = false;      // some table reported a validity check
  // The tables the unit leaves out, by file name in lower case: constraints that point to them
  // become comments.
  std::unordered_set<std::string> LeftOutTables;
};

}  // namespace orvinel::pascalgen
