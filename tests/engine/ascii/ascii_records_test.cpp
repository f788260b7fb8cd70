// Text tables read record by record, FIXED and VARYING, through the schema beside them.
#include <gtest/gtest.h>

#include <variant>

#include "engine/ascii/ascii_records.h"
#include "engine/dbi_errors.h"
#include "engine/record_reader.h"
#include "engine/session.h"
#include "tests/support/ascii_writer.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using namespace engine;

const std::vector<AsciiField> kFields = {{"Name", "CHAR", 12},   {"Weight", "FLOAT", 8, 2}, {"Parcels", "NUMBER", 6},
                                         {"Insured", "BOOL", 5}, {"Count", "LONGINT", 11},  {"Shipped", "DATE", 10},
                                         {"Pickup", "TIME", 11}, {"Logged", "TIMESTAMP", 23}};

std::string Fixed(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::string value = values[i];
    value.resize(static_cast<std::size_t>(kFields[i].width), ' ');
    line += value;
  }
  return line;
}

std::variant<std::string, EDBEngineError> Dump(const std::filesystem::path& file) {
  try {
    auto reader = OpenAsciiRecords(file, {});
    return test::DumpRows(*reader).text;
  } catch (const EDBEngineError& error) {
    return error;
  }
}

struct Case {
  const char* name;
  std::vector<std::string> lines;
  AsciiLayout layout;
  std::string dump;
};

TEST(AsciiRecords, FixedAndVaryingTablesDumpAsWritten) {
  const std::vector<Case> cases = {
      {"fixed columns, every type, blanks and a short line",
       {Fixed({"  Parcel Ex", "12.50", "3", "T", "-2147483648", "2024-03-01", "09:30:00", "2024-03-01 08:12:44.5"}),
        Fixed({"Coastal", "-1e3", "-32768", "false", "7", "3/4/2024", "2:05 PM", "4.3.1999 23:59:59.999"}),
        Fixed({"", "", "", "", "", "", "", ""}), "Short", Fixed({"x", "1.5.", "40000", "maybe", "1.5", "2024-02-30",
                                                                "25:00", "2024-01-01"})},
       {},
       "  Parcel Ex\t12.5\t3\tt\t-2147483648\t2024-03-01\t09:30:00.000\t2024-03-01 08:12:44.500\n"
       "Coastal\t-1000\t-32768\tf\t7\t2024-03-04\t14:05:00.000\t1999-03-04 23:59:59.999\n"
       "\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
       "Short\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
       "x\t!not a number: 1.5.\t!not a 16-bit integer: 40000\t!not a logical: maybe\t!not a 32-bit integer: 1.5\t"
       "!not a date: 2024-02-30\t!not a time: 25:00\t!not a timestamp: 2024-01-01\n"},
      {"delimited values, quoted text with separators and doubled delimiters, missing trailing values",
       {"\"Smith, J\",1234.5,42,T,9,2024-01-31,13:45:00,2024-01-31 13:45:00",
        "\"say \"\"hi\"\"\" ,,,,,,,", "  \"  padded  \"", "\"\",0,0,F,0,12/31/99,12:00 AM,1/2/2003 1:02:03 pm"},
       {.varying = true},
       "Smith, J\t1234.5\t42\tt\t9\t2024-01-31\t13:45:00.000\t2024-01-31 13:45:00.000\n"
       "say \"hi\"\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
       "  padded  \t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N\n"
       "\\N\t0\t0\tf\t0\t1999-12-31\t00:00:00.000\t2003-01-02 13:02:03.000\n"},
      {"another delimiter and separator, a code page named by the driver", {"'caf\xE9';1", "'a;b';2"},
       {.varying = true, .delimiter = '\'', .separator = ';', .charset = "ANSII850"},
       "caf\xC3\x9A\t1\na;b\t2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    std::vector<AsciiField> fields = kFields;
    if (c.layout.separator == ';') fields = {{"Name", "CHAR", 10}, {"Weight", "FLOAT", 8, 2}};
    WriteAsciiTable(directory.Path(), "SHIP", fields, c.lines, c.layout);
    const auto result = Dump(directory.Path() / "SHIP.TXT");
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << std::get<EDBEngineError>(result).what();
    EXPECT_EQ(std::get<std::string>(result), c.dump);
  }
}

TEST(AsciiRecords, DamagedLinesAreErrorsNamingLineAndOffset) {
  struct Damage {
    const char* name;
    std::string text;  // the whole data file
    std::string record;
    std::string detail;
  };
  const std::string long_line(1 << 20 | 1, 'x');
  const std::vector<Damage> cases = {
      {"a quote left open", "\"a\",1\r\n\"b,2\r\n", "2", "offset 0x0007: a value opened with \" is not closed on its line"},
      {"more values than fields", "\"a\",1\r\n\"b\",2,3\r\n", "2", "offset 0x000C: the line holds more than the schema's 2 values"},
      {"text after a closing quote", "\"a\"x,1\r\n", "1", "offset 0x0003: value 1 is followed by \"x\", not the separator"},
      {"a line longer than any record", "\"a\",1\r\n" + long_line, "2", "offset 0x0007: the line is longer than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    WriteAsciiTable(directory.Path(), "T", {{"Name", "CHAR", 10}, {"N", "LONGINT", 5}}, {}, {.varying = true});
    WriteFileBytes(directory.Path() / "T.TXT", std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
    const auto result = Dump(directory.Path() / "T.TXT");
    ASSERT_TRUE(std::holds_alternative<EDBEngineError>(result));
    const auto& error = std::get<EDBEngineError>(result);
    EXPECT_EQ(error.Context("Table"), (directory.Path() / "T.TXT").string());
    EXPECT_EQ(error.Context("File"), (directory.Path() / "T.TXT").string());
    EXPECT_EQ(error.Context("Record"), c.record);
    EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.what();
  }
}

TEST(AsciiRecords, LinesLongerThanOneReadAndADosEndMark) {
  TempDirectory directory;
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(std::string(200, static_cast<char>('a' + i % 26)) + std::to_string(i));
  lines.push_back("\x1A");
  WriteAsciiTable(directory.Path(), "T", {{"Name", "CHAR", 250}}, lines);
  auto reader = OpenAsciiRecords(directory.Path() / "T.TXT", {});
  FieldValue value;
  int count = 0;
  while (reader->Next()) {
    reader->ReadValue(0, value);
    ASSERT_EQ(value.text, std::string(200, static_cast<char>('a' + count % 26)) + std::to_string(count));
    ++count;
  }
  EXPECT_EQ(count, 3000);
}


// A name without extension opens the default driver's table.
TEST(AsciiRecords, TheOpenerChoosesTheDriverOfTheTable) {
  TempDirectory directory;
  WriteAsciiTable(directory.Path(), "SHIP", {{"Name", "CHAR", 6}, {"N", "LONGINT", 4}}, {"Ann   12  "});
  const DriverRegistry drivers = StandardDrivers();
  DriverStates kept(&Driver::NewSessionState);
  DbiDatabase database;
  database.drivers = &drivers;
  database.session_states = &kept;
  database.directory = directory.Path();
  database.default_driver = "ASCIIDRV";
  auto reader = OpenRecordReader(database, "SHIP", ttDefault);
  EXPECT_EQ(test::DumpRows(*reader).text, "Ann\t12\n");
  try {
    OpenRecordReader(database, "NONE", ttDefault);
    ADD_FAILURE() << "a missing table opened";
  } catch (const EDBEngineError& error) {
    EXPECT_EQ(error.ErrorCode(), DBIERR_NOSUCHTABLE);
  }
}

}  // namespace
}  // namespace orvinel::testing
