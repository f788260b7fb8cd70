// Lines kept in a temporary file come back exactly, in order, however often they are copied.
#include "common/spooled_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

TEST(SpooledLines, PartsComeBackInAnyOrderAndEachHoldsItsLinesOnly) {
  SpooledLines spooled;
  std::vector<std::uint64_t> marks{spooled.End()};
  std::vector<LineList> parts;
  for (int part = 0; part < 40; ++part) {
    LineList lines;
    // Parts around the size the copies read at a time, and lines that span those reads.
    for (int line = 0; line < part * 97; ++line) lines.push_back(std::string(static_cast<std::size_t>(line % 1500), 'a' + part % 26));
    spooled.Add(lines);
    marks.push_back(spooled.End());
    parts.push_back(lines);
  }
  for (const std::size_t part : {std::size_t{39}, std::size_t{0}, std::size_t{17}, std::size_t{18}, std::size_t{5}, std::size_t{39}}) {
    SCOPED_TRACE(part);
    LineList copied;
    LineListSink copy(copied);
    spooled.CopyTo(copy, marks[part], marks[part + 1]);
    EXPECT_EQ(copied, parts[part]);
  }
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
