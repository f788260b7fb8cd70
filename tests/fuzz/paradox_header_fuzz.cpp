// Input: a kind byte (0 table .DB, 1 primary index .PX, 2 secondary index .Xnn/.XGn), then the
// first bytes of the file.
#include <cstdlib>

#include "common/utf8.h"
#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_code_page.h"
#include "engine/paradox/paradox_field_types.h"
#include "engine/paradox/paradox_header.h"
#include "tests/fuzz/fuzz_target.h"

ORVINEL_FUZZ_TARGET(paradox_header, data, size) {
  using namespace orvinel::engine;
  using namespace orvinel::engine::paradox;
  if (size == 0) return 0;
  const auto kind = static_cast<ParadoxFileKind>(data[0] % 3);
  try {
    const ParadoxHeader header = ParseParadoxHeader({data + 1, size - 1}, "FUZZ.DB", kind);
    if (header.fields.empty() || header.fields.size() > 255 || header.key_field_count > header.fields.size()) {
      std::abort();
    }
    const int code_page = ParadoxTextCodePage(header, {}).code_page;
    for (const auto& field : header.fields) {
      ParadoxFieldDefinition(field.type, field.size);
      if (!orvinel::IsValidUtf8(DecodeText(field.name, code_page))) std::abort();
    }
  } catch (const EDBEngineError&) {
  }
  return 0;
}
