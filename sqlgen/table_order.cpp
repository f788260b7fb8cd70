#include "sqlgen/table_order.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/base_name.h"

namespace orvinel::sqlgen {
namespace {

}  // namespace

std::vector<std::string> MastersBeforeDependents(const std::vector<TableDependencies>& tables) {
  const std::size_t count = tables.size();
  std::vector<std::string> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = UpperAscii(ExtractBaseName(tables[i].table_name));

  // For each table, the listed tables it waits for.
  std::vector<std::vector<std::size_t>> waits_for(count);
  for (std::size_t i = 0; i < count; ++i) {
    for (const auto& master : tables[i].masters) {
      const std::string key = UpperAscii(master);
      for (std::size_t j = 0; j < count; ++j) {
        if (j != i && keys[j] == key) waits_for[i].push_back(j);
      }
    }
  }

  std::vector<bool> placed(count, false);
  std::vector<std::string> order;
  order.reserve(count);
  while (order.size() < count) {
    std::size_t next = count;
    for (std::size_t i = 0; i < count && next == count; ++i) {
      if (placed[i]) continue;
      const bool ready = std::all_of(waits_for[i].begin(), waits_for[i].end(), [&](std::size_t j) { return placed[j]; });
      if (ready) next = i;
    }
    if (next == count) {
      next = static_cast<std::size_t>(std::find(placed.begin(), placed.end(), false) - placed.begin());
    }
    placed[next] = true;
    order.push_back(tables[next].table_name);
  }
  return order;
}

}  // namespace orvinel::sqlgen
