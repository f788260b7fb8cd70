#pragma once

#include <string>
#include <vector>

#include "engine/database_snapshot.h"

namespace orvinel::engine {

// The column names the outputs give a table's fields, in field order. Servers differ in whether
// letter case tells names apart, so names are told apart ignoring ASCII case for every target:
// the first field of a name keeps it, and each later field whose name is taken gets "_2", "_3" ...
// appended, the first number whose name no field of the table has or was given.
std::vector<std::string> TargetColumnNames(const std::vector<std::string>& field_names);
std::vector<std::string> TargetColumnNames(const std::vector<TFieldDef>& fields);

// The table with its fields named as TargetColumnNames gives, and the index fields that named a
// renamed field by its exact name naming its column.
TableSnapshot WithTargetColumnNames(const TableSnapshot& table);

// One sentence per field whose column name differs from its own ("Field 3 Point_ID is column
// Point_ID_2: an earlier field has the same name."), in field order.
std::vector<std::string> RenamedColumnNotes(const std::vector<TFieldDef>& fields);

}  // namespace orvinel::engine
