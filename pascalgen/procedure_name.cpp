#include "pascalgen/procedure_name.h"

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "pascalgen/procedure_frame.h"

namespace orvinel::pascalgen {
namespace {

bool IsIdentifierCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool IsDeclared(const CreationUnitState& state, const std::string& name) {
  return state.DeclaredNames.contains(LowerAscii(name));
}

}  // namespace

std::string ProcedureName(const CreationUnitState& state, std::string_view prefix, std::string_view table_name) {
  std::string name(prefix);
  for (const char c : ExtractBaseName(table_name)) {
    if (IsIdentifierCharacter(c)) {
      name += c;
    } else if (!IsUtf8Continuation(c)) {
      name += '_';  // one "_" per character, however many bytes it takes
    }
  }
  if (!IsDeclared(state, name)) return name;
  for (int suffix = 2;; ++suffix) {
    std::string numbered = name + "_" + std::to_string(suffix);
    if (!IsDeclared(state, numbered)) return numbered;
  }
}

}  // namespace orvinel::pascalgen
