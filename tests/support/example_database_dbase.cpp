#include "tests/support/example_database_dbase.h"

#include <bit>

#include "tests/support/ascii_writer.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

constexpr std::uint8_t kRequired = 1, kMinimum = 2, kMaximum = 3, kDefault = 4;

// A number as a dBASE N or F field stores it: right-aligned text.
std::string Right(const std::string& text, std::size_t width) { return std::string(width - text.size(), ' ') + text; }

// Day number of a date, counted from 1 = 1 January of year 1 (proleptic Gregorian).
std::int64_t DayNumber(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468 + 719163;
}

// A level-7 timestamp ('@'): milliseconds since day 0 as a big-endian double.
std::string Level7Timestamp(int year, int month, int day, std::int64_t millisecond) {
  const double milliseconds = static_cast<double>(DayNumber(year, month, day) * 86'400'000 + millisecond);
  const auto bits = std::bit_cast<std::uint64_t>(milliseconds);
  std::string stored;
  for (int shift = 56; shift >= 0; shift -= 8) stored += static_cast<char>((bits >> shift) & 0xFF);
  return stored;
}

void WriteTable(const std::filesystem::path& directory, const std::string& base, const DbfTable& table,
                const std::vector<IndexTagFixture>& tags = {}) {
  WriteFileBytes(directory / (base + ".dbf"), DbfImage(table));
  if (!tags.empty()) WriteFileBytes(directory / (base + ".mdx"), MdxImage(base, tags));
}

}  // namespace

void WriteDbaseExamples(const std::filesystem::path& directory) {
  DbfTable contacts;
  contacts.version = 0x03;
  contacts.fields = {{"CONTACT_ID", 'N', 6},  {"NAME", 'C', 30}, {"PHONE", 'C', 20},
                     {"BIRTHDAY", 'D', 8},    {"ACTIVE", 'L', 1}, {"BALANCE", 'N', 10, 2}};
  contacts.records = {
      {{Right("1", 6), "Ann O'Neill", "+1 555 0100", "19750314", "T", Right("1250.75", 10)}},
      {{Right("2", 6), "Bob \"Bobby\" Tables", "+44 20 7946 0958", "19820929", "F", Right("-17.50", 10)}},
      {{Right("3", 6), "Old entry", "", "        ", "F", Right("0.00", 10)}, true},
      {{Right("4", 6), "Chen Wei", "+86 10 6552 9988", "        ", "T", ""}},
  };
  WriteTable(directory, "contacts", contacts);

  DbfTable stock;
  stock.version = 0x03;
  stock.language_driver = 0x57;  // dBASE Windows ANSI
  stock.production_index = true;
  stock.fields = {{"ITEM_NO", 'C', 8}, {"DESCR", 'C', 40}, {"PRICE", 'N', 9, 2},
                  {"RATE", 'F', 6, 3}, {"QTY", 'N', 5},    {"UPDATED", 'D', 8}};
  stock.records = {
      {{"A-100", "Caf\xe9 cr\xe8me cups (set of 6)", Right("24.90", 9), Right("0.075", 6), Right("120", 5),
        "20240105"}},
      {{"B-220", "Stainless tray 40\xd7" "30 cm", Right("12.00", 9), Right("0.125", 6), Right("0", 5), "20231130"}},
      {{"C-013", "Back-order \\ discontinued", Right("999999.99", 9), Right("1.000", 6), Right("-3", 5), "        "}},
  };
  WriteTable(directory, "stock", stock,
             {{.name = "ITEM_NO", .expression = "ITEM_NO", .unique = true},
              {.name = "DESCR", .expression = "UPPER(DESCR)", .field_key = false},
              {.name = "PRICE", .expression = "PRICE", .descending = true, .key_type = 'N'}});

  DbfTable projects;
  projects.version = 0x04;
  projects.language_name = "DBWINUS0";
  projects.production_index = true;
  projects.fields = {{"ProjId", '+', 4},   {"Name", 'C', 40}, {"Budget", 'N', 12, 2}, {"Starts", 'D', 8},
                     {"Ratio", 'O', 8},    {"Lead", 'C', 20}, {"Open", 'L', 1},       {"Headcount", 'I', 4},
                     {"Changed", '@', 8}};
  projects.properties = {{2, kRequired, ""},
                         {3, kMinimum, "        0.00"},
                         {3, kMaximum, "  1000000.00"},
                         {3, kDefault, "     1000.00"},
                         {4, kMinimum, "20000101"},
                         {7, kDefault, "T"},
                         {8, kMinimum, Level7Long(1)}};
  projects.records = {
      {{Level7Long(1), "Warehouse move", Right("250000.00", 12), "20240201", Level7Double(0.35), "Dana Whitfield", "T",
        Level7Long(12), Level7Timestamp(2024, 1, 15, 9 * 3600000 + 30 * 60000)}},
      {{Level7Long(2), "Catalogue 2025", Right("48500.50", 12), "20240915", Level7Double(1.0 / 3), "Luis Ortega", "F",
        Level7Long(3), Level7Timestamp(2024, 10, 2, 17 * 3600000 + 5 * 60000 + 42 * 1000 + 125)}},
  };
  projects.links = {{.master = true, .name = "ProjTasks", .other_table = "tasks.dbf", .this_tag = "PROJID",
                     .other_tag = "PROJECT", .update_cascade = true}};
  WriteTable(directory, "projects", projects,
             {{.name = "PROJID", .expression = "ProjId", .distinct = true, .key_type = 'I'},
              {.name = "NAME", .expression = "Name"},
              {.name = "LEADNAME", .expression = "UPPER(Lead)+Name", .field_key = false}});

  DbfTable tasks;
  tasks.version = 0x04;
  tasks.language_name = "DBWINUS0";
  tasks.production_index = true;
  tasks.fields = {{"TaskId", '+', 4}, {"Project", 'I', 4}, {"Title", 'C', 60}, {"Due", 'D', 8}, {"Hours", 'N', 6, 1}};
  tasks.properties = {{2, kRequired, ""}, {3, kRequired, ""}, {5, kMinimum, "   0.0"}, {5, kDefault, "   8.0"}};
  tasks.records = {
      {{Level7Long(1), Level7Long(1), "Count the racks", "20240205", Right("6.5", 6)}},
      {{Level7Long(2), Level7Long(1), "Book the trucks; confirm by phone", "20240210", Right("1.0", 6)}},
      {{Level7Long(3), Level7Long(2), "Photograph the new range", "", ""}},
  };
  tasks.links = {{.master = false, .name = "ProjTasks", .other_table = "projects.dbf", .this_tag = "PROJECT",
                  .other_tag = "PROJID", .update_cascade = true}};
  WriteTable(directory, "tasks", tasks,
             {{.name = "TASKID", .expression = "TaskId", .distinct = true, .key_type = 'I'},
              {.name = "PROJECT", .expression = "Project", .key_type = 'I'},
              {.name = "DUE", .expression = "Due", .descending = true, .key_type = 'D'}});
}

void WriteAsciiExamples(const std::filesystem::path& directory) {
  const std::vector<AsciiField> fields = {{"ShipNo", "LONGINT", 8},  {"Carrier", "CHAR", 20}, {"Weight", "FLOAT", 10, 2},
                                          {"Parcels", "NUMBER", 4},  {"Shipped", "DATE", 10}, {"Insured", "BOOL", 1},
                                          {"Pickup", "TIME", 8},     {"Logged", "TIMESTAMP", 19}};
  const std::vector<std::vector<std::string>> rows = {
      {"1", "Parcel Express", "12.50", "3", "2024-03-01", "T", "09:30:00", "2024-03-01 08:12:44"},
      {"2", "Coastal Freight", "1200.00", "40", "2024-03-04", "F", "14:00:00", "2024-03-02 17:05:10"}};
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string value = row[i];
      value.resize(static_cast<std::size_t>(fields[i].width), ' ');  // fixed columns
      line += value;
    }
    lines.push_back(line);
  }
  WriteAsciiTable(directory, "shipments", fields, lines);
}

}  // namespace orvinel::testing
