#include "engine/field_types.h"

#include <algorithm>

#include "engine/table_files.h"

namespace orvinel::engine {

bool IsPrimaryKey(const std::vector<TIndexDef>& indexes, const std::vector<std::string>& field_names) {
  const auto primary = std::find_if(indexes.begin(), indexes.end(),
                                    [](const TIndexDef& index) { return index.Options.Contains(ixPrimary); });
  if (primary == indexes.end() || field_names.empty() || primary->FieldNames.size() != field_names.size()) return false;
  return std::all_of(field_names.begin(), field_names.end(), [&](const std::string& name) {
    return std::any_of(primary->FieldNames.begin(), primary->FieldNames.end(),
                       [&](const std::string& field) { return EqualsIgnoringCase(field, name); });
  });
}

}  // namespace orvinel::engine
