// Input: the length of the table's header (word, little-endian), the first bytes of the table's
// .DB file, then the .VAL file read against that table.
#include <cstdlib>
#include <cstring>

#include "common/utf8.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_code_page.h"
#include "engine/paradox/paradox_header.h"
#include "engine/paradox/paradox_validity.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(paradox_val, data, size) {
  using namespace orvinel::engine;
  using namespace orvinel::engine::paradox;
  if (size < 2) return 0;
  const std::size_t table_bytes = data[0] | (data[1] << 8);
  if (table_bytes > size - 2) return 0;
  ParadoxHeader table;
  try {
    table = ParseParadoxHeader({data + 2, table_bytes}, "FUZZ.DB", ParadoxFileKind::table);
  } catch (const EDBEngineError&) {
    return 0;
  }
  try {
    const ParadoxValidity validity =
        ParseParadoxValidity({data + 2 + table_bytes, size - 2 - table_bytes}, "/fuzz/FUZZ.VAL", table,
                             ParadoxTextCodePage(table, {}).code_page, nullptr);
    // Promises the generators rely on: field numbers inside the table, texts valid UTF-8 and ended.
    for (const auto& check : validity.checks) {
      if (check.iFldNum < 1 || check.iFldNum > table.fields.size()) std::abort();
      for (const char* text : {check.aMinVal, check.aMaxVal, check.aDefVal}) {
        if (::strnlen(text, DBIMAXVCHKLEN + 1) > DBIMAXVCHKLEN || !orvinel::IsValidUtf8(text)) std::abort();
      }
      if (!orvinel::IsValidUtf8(check.szPict) || !orvinel::IsValidUtf8(check.szLkupTblName)) std::abort();
    }
    for (const auto& constraint : validity.constraints) {
      if (constraint.iFldCount < 1 || constraint.iFldCount > DBIMAXFLDSINKEY) std::abort();
      for (int i = 0; i < constraint.iFldCount; ++i) {
        if (constraint.aiThisTabFld[i] < 1 || constraint.aiThisTabFld[i] > table.fields.size()) std::abort();
      }
      if (!orvinel::IsValidUtf8(constraint.szRintName) || !orvinel::IsValidUtf8(constraint.szTblName)) std::abort();
    }
  } catch (const EDBEngineError&) {
  }
  return 0;
}
