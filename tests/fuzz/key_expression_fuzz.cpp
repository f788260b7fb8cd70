// Input: a dBASE/FoxPro key expression over the fields LAST C20, FIRST C15, BORN D, PRICE N(7,2)
// and QTY N(5,0), translated with the PostgreSQL phrases.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "sqlgen/index_expression.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

orvinel::engine::TFieldDef Field(const char* name, orvinel::engine::TFieldType type, std::uint16_t size) {
  orvinel::engine::TFieldDef field;
  field.Name = name;
  field.DataType = type;
  field.Size = size;
  return field;
}

}  // namespace

ORVINEL_FUZZ_TARGET(key_expression, data, size) {
  using namespace orvinel;
  static const std::vector<engine::TFieldDef> fields = {
      Field("LAST", engine::ftString, 20), Field("FIRST", engine::ftString, 15), Field("BORN", engine::ftDate, 0),
      Field("PRICE", engine::ftBCD, 2), Field("QTY", engine::ftBCD, 0)};
  static const sqlgen::tSQLStrings phrases = [] {
    sqlgen::tSQLStrings section;
    section.FieldMask = "\"%s\"";
    section.IndexUpper = "upper(%s)";
    section.IndexPad = "rpad(%0:s, %1:d)";
    section.IndexJoin = "(%0:s || %1:s)";
    section.IndexDateText = "to_yyyymmdd(%s)";
    section.IndexNumberText = "lpad(round(%0:s::numeric, %2:d)::text, %1:d)";
    return section;
  }();
  const std::string expression(reinterpret_cast<const char*>(data), size);
  const auto written = sqlgen::ServerKeyExpression(expression, fields, phrases);
  if (!written) return 0;
  // Only the phrases and the quoted columns are written: nothing of the source's text that could
  // end the statement or a comment, and every parenthesis closed.
  if (written->find(';') != std::string::npos || written->find("*/") != std::string::npos ||
      std::count(written->begin(), written->end(), '(') != std::count(written->begin(), written->end(), ')')) {
    std::abort();
  }
  return 0;
}
