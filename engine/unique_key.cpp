/*
 * Decides whether a set of fields is a table's unique key by comparing it with the primary and
 * unique indexes.
 */
#include "engine/unique_key.h"

#include <algorithm>

#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

// With equal sizes and no name repeated in `field_names`, finding each name is enough, whatever
// the order.
bool SameFields(const std::vector<std::string>& index_fields, const std::vector<std::string>& field_names) {
  if (index_fields.size() != field_names.size()) return false;
  return std::all_of(field_names.begin(), field_names.end(), [&](const std::string& name) {
    return std::any_of(index_fields.begin(), index_fields.end(),
                       [&](const std::string& field) { return EqualsIgnoringCase(field, name); });
  });
}

}  // namespace

bool IsUniqueKey(const std::vector<TIndexDef>& indexes, const std::vector<std::string>& field_names) {
  // Without this, an empty list would match a unique index that has no field names.
  if (field_names.empty()) return false;
  return std::any_of(indexes.begin(), indexes.end(), [&](const TIndexDef& index) {
    const bool unique = index.Options.Contains(ixPrimary) || index.Options.Contains(ixUnique);
    return unique && !index.Options.Contains(ixExpression) && SameFields(index.FieldNames, field_names);
  });
}

}  // namespace orvinel::engine
