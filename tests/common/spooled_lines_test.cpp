// Lines kept in a temporary file come back exactly, in order, however often they are copied.
#include "common/spooled_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace orvinel {
namespace {

TEST(SpooledLines, EveryLineComesBackAsAddedAndAddingGoesOnAfterACopy) {
  using namespace std::string_literals;
  const LineList first = {"", "plain", "with\r\nline ends\n", "nul\0inside"s, std::string(3 << 20, 'x'), "\xff\xfe"};
  SpooledLines spooled;
  spooled.Add(first);
  for (int number = 0; number < 100000; ++number) spooled.Add(std::to_string(number));

  LineList expected = first;
  for (int number = 0; number < 100000; ++number) expected.push_back(std::to_string(number));
  LineList copied;
  LineListSink copy(copied);
  spooled.CopyTo(copy);
  EXPECT_EQ(copied, expected);

  spooled.Add("after the copy");
  expected.push_back("after the copy");
  copied.clear();
  spooled.CopyTo(copy);
  EXPECT_EQ(copied, expected);
}

TEST(SpooledLines, NothingAddedCopiesNothing) {
  SpooledLines spooled;
  LineList copied;
  LineListSink copy(copied);
  spooled.CopyTo(copy);
  EXPECT_TRUE(copied.empty());
}

}  // namespace
}  // namespace orvinel
