#include "common/tables_list.h"

#include <gtest/gtest.h>

namespace orvinel {
namespace {

TEST(SortTableNames, IgnoresLetterCaseAsASortedListBoxDoes) {
  std::vector<std::string> names{"orders.db", "Customer.db", "ITEMS.DBF", "items.db", "Items.db", "_log.db", "b.db"};
  SortTableNames(names);
  // Letters compare as capitals, so "_" comes after them; names equal but for case keep a fixed
  // order (capitals first).
  EXPECT_EQ(names, (std::vector<std::string>{"b.db", "Customer.db", "Items.db", "items.db", "ITEMS.DBF", "orders.db",
                                             "_log.db"}));
}

}  // namespace
}  // namespace orvinel
