#include "engine/byte_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace orvinel::engine {
namespace {

const std::vector<std::uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

EDBEngineError ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const EDBEngineError& error) {
    return error;
  }
  ADD_FAILURE() << "no error";
  return EDBEngineError(DBIERR_NONE);
}

TEST(ByteCursor, ReadsBothByteOrders) {
  ByteCursor cursor(kBytes, "t.db");
  EXPECT_EQ(cursor.U16LE("a"), 0x0201);
  EXPECT_EQ(cursor.U32BE("b"), 0x03040506u);
  EXPECT_EQ(cursor.Offset(), 6u);
  EXPECT_EQ(cursor.Remaining(), 2u);
}

// A read that does not fit raises the cursor's error, names the file, the offset, what was read
// and both sizes, and leaves the cursor where it was, however large the count.
TEST(ByteCursor, ReadPastTheEndFailsAndLeavesTheCursorUnmoved) {
  ByteCursor cursor(kBytes, "t.db", BytesEnd::file_end);
  cursor.Skip(6, "start");
  const EDBEngineError error = ErrorOf([&] { cursor.U32LE("record count"); });
  EXPECT_EQ(error.ErrorCode(), DBIERR_HEADERCORRUPT);
  EXPECT_EQ(error.Summary(), "The file ends inside the header.");
  EXPECT_EQ(error.Context("File"), "t.db");
  EXPECT_EQ(error.Detail(), "offset 0x0006: record count needs 4 bytes, 2 of 8 remain");
  EXPECT_EQ(cursor.Offset(), 6u);
  for (const std::size_t count : {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max() - 5}) {
    EXPECT_THROW(cursor.Skip(count, "gap"), EDBEngineError);
    EXPECT_THROW(cursor.Bytes(count, "block"), EDBEngineError);
    EXPECT_THROW(cursor.Seek(count, "field"), EDBEngineError);
    EXPECT_EQ(cursor.Offset(), 6u);
  }
}

// A part of the file read on its own gives its faults at their offsets in the file.
TEST(ByteCursor, PartsReportFileOffsets) {
  ByteCursor header(kBytes, "t.dbf");
  header.Skip(2, "start");
  ByteCursor field = header.Part(4, "field descriptor", "field descriptor");
  EXPECT_EQ(header.Offset(), 6u);
  field.Skip(3, "name");
  const EDBEngineError short_read = ErrorOf([&] { field.U16LE("length"); });
  EXPECT_EQ(short_read.Summary(), "The field descriptor is too short for what it holds.");
  EXPECT_EQ(short_read.Detail(), "offset 0x0005: length needs 2 bytes, 1 of 4 remain");
  const EDBEngineError damaged = ErrorOf([&] { field.Fail(1, "type 'Z' is not a field type"); });
  EXPECT_EQ(damaged.Summary(), "The field descriptor is damaged.");
  EXPECT_EQ(damaged.Detail(), "offset 0x0003: type 'Z' is not a field type");

  ByteCursor page(kBytes, "t.mdx", BytesEnd::part_end, "tag header", DBIERR_HEADERCORRUPT, 0x10400);
  EXPECT_EQ(ErrorOf([&] { page.Fail(2, "flags"); }).Detail(), "offset 0x10402: flags");
}

}  // namespace
}  // namespace orvinel::engine
