#pragma once

#include <cstddef>
#include <vector>

#include "report/documented_database.h"

namespace orvinel::report {

// A link between two listed tables, by their positions in the documented database.
struct Relationship {
  std::size_t dependent = 0;
  std::size_t master = 0;
  const DocumentedForeignKey* key = nullptr;
};

// The tables grouped by connected component, so a large database draws as a few readable pictures
// instead of one tangle. Links to tables outside the list draw nothing.
struct RelationshipGroups {
  std::vector<Relationship> relationships;      // in table order, then link order
  std::vector<std::vector<std::size_t>> groups;  // largest first, each in table order
  std::vector<std::size_t> unconnected;          // tables without any link to a listed table
};

RelationshipGroups GroupRelationships(const DocumentedDatabase& database);

}  // namespace orvinel::report
