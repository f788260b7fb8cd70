#include "sqlgen/table_order.h"

#include <functional>
#include <queue>
#include <unordered_map>

#include "common/ascii_text.h"
#include "common/base_name.h"

namespace orvinel::sqlgen {
std::vector<std::string> MastersBeforeDependents(const std::vector<TableDependencies>& tables) {
  const std::size_t count = tables.size();
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  for (std::size_t i = 0; i < count; ++i) by_key[UpperAscii(ExtractBaseName(tables[i].table_name))].push_back(i);

  // For each table, how many of its masters (listed tables) are still to be placed, and which
  // tables wait for it.
  std::vector<std::size_t> waiting(count, 0);
  std::vector<std::vector<std::size_t>> dependents(count);
  for (std::size_t i = 0; i < count; ++i) {
    for (const auto& master : tables[i].masters) {
      const auto found = by_key.find(UpperAscii(master));
      if (found == by_key.end()) continue;
      for (const std::size_t j : found->second) {
        if (j == i) continue;
        ++waiting[i];
        dependents[j].push_back(i);
      }
    }
  }

  // Each step places the first table in list order whose masters are all placed; when a cycle
  // leaves none, the first table not yet placed.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t i = 0; i < count; ++i) {
    if (waiting[i] == 0) ready.push(i);
  }
  std::vector<bool> placed(count, false);
  std::size_t first_unplaced = 0;
  std::vector<std::string> order;
  order.reserve(count);
  while (order.size() < count) {
    while (!ready.empty() && placed[ready.top()]) ready.pop();
    if (ready.empty()) {
      while (placed[first_unplaced]) ++first_unplaced;
      ready.push(first_unplaced);
    }
    const std::size_t next = ready.top();
    ready.pop();
    placed[next] = true;
    order.push_back(tables[next].table_name);
    for (const std::size_t dependent : dependents[next]) {
      if (--waiting[dependent] == 0 && !placed[dependent]) ready.push(dependent);
    }
  }
  return order;
}

}  // namespace orvinel::sqlgen
