#include "common/tables_list.h"

#include <algorithm>

namespace orvinel {

std::vector<std::string> TablesList::SelectedTables() const {
  const bool none_selected = std::none_of(selected.begin(), selected.end(), [](bool s) { return s; });
  std::vector<std::string> tables;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (none_selected || (i < selected.size() && selected[i])) tables.push_back(items[i]);
  }
  return tables;
}

void SortTableNames(std::vector<std::string>& names) {
  const auto folded = [](const std::string& name) {
    std::string text = name;
    for (auto& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    const std::string folded_a = folded(a);
    const std::string folded_b = folded(b);
    return folded_a != folded_b ? folded_a < folded_b : a < b;
  });
}

}  // namespace orvinel
