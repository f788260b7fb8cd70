// A damaged file's error says first, in plain words, what is wrong, then the file, then where
// and what was read, with counts that agree with their nouns.
#include <gtest/gtest.h>

#include <functional>

#include "engine/byte_cursor.h"
#include "engine/dbi_errors.h"
#include "engine/drivers.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes DbfBytes() {
  DbfTable table;
  table.version = 0x03;
  table.fields = {{"NAME", 'C', 20}};
  return DbfImage(table);
}

Bytes ParadoxBytes() {
  TempDirectory directory;
  ParadoxTableFixture table;
  table.file_name = "T.DB";
  table.fields = {{"Name", 'A', 20}};
  WriteParadoxTable(directory.Path(), table);
  return ReadFileBytes(directory.Path() / "T.DB");
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(EngineErrorSentences, ADamagedTableSaysWhatIsWrongThenTheFileAndTheOffset) {
  struct Case {
    const char* name;
    const char* file_name;
    Bytes bytes;
    std::string summary;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"empty dBASE table", "T.DBF", {}, "The file is empty.",
       "offset 0x0000: version byte needs 1 byte, 0 of 0 remain"},
      {"dBASE table cut in its record count", "T.DBF", Cut(DbfBytes(), 6), "The file ends inside the header.",
       "offset 0x0004: record count needs 4 bytes, 2 of 6 remain"},
      {"empty Paradox table", "T.DB", {}, "The file is empty.",
       "offset 0x0000: record size needs 2 bytes, 0 of 0 remain"},
      {"Paradox table cut inside its fixed header", "T.DB", Cut(ParadoxBytes(), 20), "The file ends inside the header.",
       "offset 0x0010: first indexed field at 0x0015 lies past the end (20 bytes)"},
      {"Paradox table of one byte", "T.DB", Bytes{0x20}, "The file ends inside the header.",
       "offset 0x0000: record size needs 2 bytes, 1 of 1 remain"},
  };
  const DriverRegistry drivers = StandardDrivers();
  const DriverOptions options;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    const fs::path file = directory.Path() / c.file_name;
    WriteFileBytes(file, c.bytes);
    try {
      drivers.ForTableFile(file)->ReadStructure({file, c.file_name, options, nullptr, nullptr});
      ADD_FAILURE() << "read without error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Summary(), c.summary);
      EXPECT_EQ(error.Detail(), c.detail);
      EXPECT_EQ(std::string(error.what()),
                "Corrupt table/index header.\n" + c.summary + "\nFile: " + file.string() + "\n" + c.detail);
    }
  }
}

TEST(EngineErrorSentences, ACursorOverOnePartSaysThePartIsTooShortOrDamaged) {
  const Bytes bytes = {0x41, 0x42};
  struct Case {
    const char* name;
    std::function<void(ByteCursor&)> read;
    std::string summary;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"a read past the part", [](ByteCursor& c) { c.U32LE("tag count"); },
       "The tag table is too short for what it holds.",
       "offset 0x0000: tag count needs 4 bytes, 2 of 2 remain"},
      {"a name without its end", [](ByteCursor& c) { c.ZeroTerminatedText("tag name"); },
       "The tag table is too short for what it holds.",
       "offset 0x0000: tag name has no terminating zero before the end (2 bytes)"},
      {"a value found wrong", [](ByteCursor& c) { c.Fail(1, "tag count 9 exceeds the slots"); },
       "The tag table is damaged.", "offset 0x0001: tag count 9 exceeds the slots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteCursor cursor(bytes, "T.MDX", BytesEnd::part_end, "tag table");
    try {
      c.read(cursor);
      ADD_FAILURE() << "read without error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Summary(), c.summary);
      EXPECT_EQ(error.Detail(), c.detail);
      EXPECT_EQ(error.Context("File"), "T.MDX");
    }
    EXPECT_EQ(cursor.Offset(), 0u);
  }
}

TEST(EngineErrorSentences, CountsAgreeWithTheirNouns) {
  EXPECT_EQ(CountOf(0, "byte", "bytes"), "0 bytes");
  EXPECT_EQ(CountOf(1, "byte", "bytes"), "1 byte");
  EXPECT_EQ(CountOf(2, "byte", "bytes"), "2 bytes");
  const Bytes one = {0x01};
  ByteCursor cursor(one, "T.DBF", BytesEnd::file_end);
  cursor.U8("version byte");
  try {
    cursor.Bytes(1, "language driver");
    ADD_FAILURE() << "read without error";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.Detail(), "offset 0x0001: language driver needs 1 byte, 0 of 1 remain");
    EXPECT_EQ(error.Summary(), "The file ends inside the header.");
  }
}

}  // namespace
}  // namespace orvinel::testing
