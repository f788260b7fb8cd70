// A type line's column type: placeholders take size, or precision and scale, exactly as the
// platform formatting routine writes them, whether or not the line needs the routine.
#include "sqlgen/column_type.h"

#include <gtest/gtest.h>

#include "common/format.h"

namespace orvinel::sqlgen {
namespace {

engine::TFieldDef Field(engine::TFieldType type, std::uint16_t size, int precision = 0) {
  engine::TFieldDef field;
  field.DataType = type;
  field.Size = size;
  field.Precision = precision;
  return field;
}

TEST(ColumnTypeText, PlaceholdersTakeTheFieldsNumbersAsTheFormattingRoutineWritesThem) {
  struct Case {
    const char* sql_type;
    engine::TFieldDef field;
    std::size_t precision_limit;
    const char* expected;
  };
  const Case cases[] = {
      {"INTEGER", Field(engine::ftInteger, 4), 0, "INTEGER"},
      {"VARCHAR(%d)", Field(engine::ftString, 20), 0, "VARCHAR(20)"},
      {"CHAR(%d) %d", Field(engine::ftString, 7), 0, "CHAR(7) 0"},  // a second "%d" is the scale
      {"NUMERIC(%d,%d)", Field(engine::ftBCD, 2, 12), 0, "NUMERIC(12,2)"},
      {"NUMERIC(%d,%d)", Field(engine::ftBCD, 4, 40), 38, "NUMERIC(38,4)"},
      {"NUMERIC(%d,%d)", Field(engine::ftBCD, 40, 40), 38, "NUMERIC(38,38)"},
      {"DECIMAL(%d, %d)", Field(engine::ftFloat, 8), 0, "DECIMAL(8, 0)"},
      {"CHAR(%5d)", Field(engine::ftString, 3), 0, "CHAR(%5d)"},  // no "%d": the text as it is
      // Beside other specifiers, the formatting routine fills them all.
      {"100%% %d", Field(engine::ftString, 3), 0, "100% 3"},
      {"%d%%", Field(engine::ftString, 3), 0, "3%"},
      {"N(%d,%.3d)", Field(engine::ftString, 3), 0, nullptr},  // one number only: the routine's error
      {"T(%d,%d,%d)", Field(engine::ftBCD, 2, 9), 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql_type);
    if (c.expected == nullptr) {
      EXPECT_THROW(ColumnTypeText(c.sql_type, c.field, c.precision_limit), EConvertError);
    } else {
      EXPECT_EQ(ColumnTypeText(c.sql_type, c.field, c.precision_limit), c.expected);
    }
  }
}

}  // namespace
}  // namespace orvinel::sqlgen
