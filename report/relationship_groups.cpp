#include "report/relationship_groups.h"

#include <algorithm>
#include <numeric>

namespace orvinel::report {
namespace {

std::size_t Root(std::vector<std::size_t>& parent, std::size_t table) {
  while (parent[table] != table) {
    parent[table] = parent[parent[table]];
    table = parent[table];
  }
  return table;
}

}  // namespace

RelationshipGroups GroupRelationships(const DocumentedDatabase& database) {
  const std::size_t count = database.tables.size();
  RelationshipGroups result;
  std::vector<std::size_t> parent(count);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  std::vector<bool> linked(count, false);
  const TableNameIndex tables(database);
  for (std::size_t dependent = 0; dependent < count; ++dependent) {
    for (const auto& key : database.tables[dependent].foreign_keys) {
      const DocumentedTable* master = tables.Find(key.master);
      if (master == nullptr) continue;
      const auto master_number = static_cast<std::size_t>(master - database.tables.data());
      result.relationships.push_back({dependent, master_number, &key});
      linked[dependent] = linked[master_number] = true;
      const std::size_t a = Root(parent, dependent);
      const std::size_t b = Root(parent, master_number);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  }

  std::vector<std::size_t> group_of_root(count, count);
  for (std::size_t table = 0; table < count; ++table) {
    if (!linked[table]) {
      result.unconnected.push_back(table);
      continue;
    }
    const std::size_t root = Root(parent, table);
    if (group_of_root[root] == count) {
      group_of_root[root] = result.groups.size();
      result.groups.emplace_back();
    }
    result.groups[group_of_root[root]].push_back(table);
  }
  std::stable_sort(result.groups.begin(), result.groups.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return result;
}

}  // namespace orvinel::report
