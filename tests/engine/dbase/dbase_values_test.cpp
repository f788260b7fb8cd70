// Number and date fields decoded from their stored text, right-aligned as dBASE writes them and
// in the other forms real files hold.
#include <gtest/gtest.h>

#include <string>

#include "engine/dbase/dbase_values.h"

namespace orvinel::engine {
namespace {

using namespace dbase;

// The value as one line: the text of a decimal, "null", or "!" and the reason of an invalid one.
std::string Shown(const FieldValue& value) {
  switch (value.kind) {
    case FieldValue::Kind::null: return "null";
    case FieldValue::Kind::decimal: return value.text;
    case FieldValue::Kind::invalid: return "!" + value.text;
    case FieldValue::Kind::date:
      return std::to_string(value.date.year) + "-" + std::to_string(value.date.month) + "-" +
             std::to_string(value.date.day);
    default: return "kind " + std::to_string(static_cast<int>(value.kind));
  }
}

struct Case {
  std::string stored;
  std::string expected;
};

std::string Number(const std::string& stored) {
  FieldValue value;
  value.text = "left over from the field before";
  DecodeNumericText(stored, value);
  return Shown(value);
}

TEST(DbaseNumberTest, DecodesEveryStoredForm) {
  const Case cases[] = {
      // Right-aligned, as written: short fields, one word, and values that cross words.
      {"   5", "5"},
      {"  -5", "-5"},
      {"     12345", "12345"},
      {"   -123.45", "-123.45"},
      {"  123.4500", "123.45"},
      {"  123.0000", "123"},
      {"    0.0000", "0"},
      {"   -0.0000", "0"},
      {"    -0.050", "-0.05"},
      {"   12345678.90", "12345678.9"},
      {" 1234567890123456789", "1234567890123456789"},
      {"12345678901234567.25", "12345678901234567.25"},
      {"        1.", "1"},
      {"      +7.5", "7.5"},
      {"     0,250", "0.25"},
      // Zeros before the digits, a lone point, no digits before it.
      {"       007", "7"},
      {"     -0075", "-75"},
      {"    -00.50", "-0.5"},
      {"       .25", "0.25"},
      {"      -.25", "-0.25"},
      {"   000.000", "0"},
      // Blank, or padded other ways.
      {"", "null"},
      {"          ", "null"},
      {"         .", "null"},
      {std::string("\0\0\0\0\0", 5), "null"},
      {"12.5      ", "12.5"},
      {std::string("  42\0\0", 6), "42"},
      // Exponents and what is no number.
      {"   1.5E+03", "1500"},
      {"    25e-4", "0.0025"},
      {"******", "!numeric overflow: ******"},
      {"  1.2.3", "!not a number: 1.2.3"},
      {"  12.34.5678", "!not a number: 12.34.5678"},
      {"   1234567.8,9", "!not a number: 1234567.8,9"},
      {"   1234 67.89", "!not a number: 1234 67.89"},
      {"    - 5", "!not a number: - 5"},
      {"         -", "!not a number: -"},
      {"    12a4", "!not a number: 12a4"},
      {"   1\x80" "5", "!not a number: 1?5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Number(c.stored), c.expected) << "stored \"" << c.stored << "\"";
}

// Every value reads the same right-aligned (the common form) as left-aligned (which the general
// reading takes), whatever the field width.
TEST(DbaseNumberTest, RightAndLeftAlignedReadTheSame) {
  for (const std::string sign : {"", "-", "+"}) {
    for (const std::string integer : {"", "0", "00", "7", "070", "123456789012"}) {
      for (const std::string fraction : {"", ".", ".0", ".50", ".05", ",25", ".123456789"}) {
        const std::string number = sign + integer + fraction;
        for (const std::size_t padding : {1, 3, 9, 17}) {
          const std::string blanks(padding, ' ');
          EXPECT_EQ(Number(blanks + number), Number(number + blanks)) << "\"" << number << "\", " << padding;
        }
      }
    }
  }
}

TEST(DbaseDateTest, DecodesCalendarDaysAndRefusesOthers) {
  const Case cases[] = {
      {"20230115", "2023-1-15"},
      {"19991231", "1999-12-31"},
      {"20240229", "2024-2-29"},
      {"20000229", "2000-2-29"},
      {"00010101", "1-1-1"},
      {"20230229", "!not a date: 20230229"},
      {"19000229", "!not a date: 19000229"},
      {"20230431", "!not a date: 20230431"},
      {"20231301", "!not a date: 20231301"},
      {"20230100", "!not a date: 20230100"},
      {"2023011", "!not a date: 2023011"},
      {"2023-1-1", "!not a date: 2023-1-1"},
      {"        ", "null"},
      {"00000000", "null"},
      {std::string(8, '\0'), "null"},
  };
  for (const auto& c : cases) {
    FieldValue value;
    DecodeDateText(c.stored, value);
    EXPECT_EQ(Shown(value), c.expected) << "stored \"" << c.stored << "\"";
  }
}

}  // namespace
}  // namespace orvinel::engine
