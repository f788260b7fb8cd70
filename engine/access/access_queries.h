#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/table_structure.h"

namespace orvinel::engine::access {

class AccessDatabase;

// One row of the query catalog (MSysQueries): a part of a saved query.
struct QueryPart {
  int attribute = 0;
  std::int64_t flag = 0;
  std::string expression;
  std::string name1;
  std::string name2;
};

// The saved query as Access SQL, and, when it is a plain select over the database's tables
// (`table_columns`: each user table's name and its column names) whose expressions every server
// can read, its portable form; otherwise the reason it is not one.
ViewDefinition SavedQuery(const std::string& name, const std::vector<QueryPart>& parts,
                          const std::vector<std::pair<std::string, std::vector<std::string>>>& table_columns);

// The database's saved queries, in catalog order. None when it has no query catalog.
std::vector<ViewDefinition> ReadSavedQueries(AccessDatabase& database);

}  // namespace orvinel::engine::access
