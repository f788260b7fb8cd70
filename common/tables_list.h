#pragma once

#include <string>
#include <vector>

namespace orvinel {

// The Tables List: table names in display (sorted) order and which are selected.
struct TablesList {
  std::vector<std::string> items;
  std::vector<bool> selected;  // empty, or one flag per item

  // The selected items in list order; every item when none is selected.
  std::vector<std::string> SelectedTables() const;
};

// Puts table names in the Tables List's order: letter case ignored, as a sorted list box orders
// its items; names that differ only in case keep a fixed order among themselves.
void SortTableNames(std::vector<std::string>& names);

}  // namespace orvinel
