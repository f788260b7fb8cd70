#include "pascalgen/vc_procedure.h"

#include <array>

#include "pascalgen/pascal_text.h"
#include "pascalgen/procedure_frame.h"
#include "pascalgen/procedure_name.h"

namespace orvinel::pascalgen {
namespace {

constexpr const char* kIndent = "   ";

constexpr std::array<const char*, 5> kLookupTypeNames = {"lkupNONE", "lkupPRIVATE", "lkupALLCORRESP", "lkupHELP",
                                                         "lkupALLCORRESPHELP"};

std::string BooleanText(bool flag) { return flag ? "TRUE" : "FALSE"; }

std::string LookupTypeName(engine::LKUPType type) {
  if (type < kLookupTypeNames.size()) return kLookupTypeNames[type];
  return "LKUPType(" + std::to_string(type) + ")";  // a value without a name still compiles
}

// The move line of one check value. The count is the value's length in bytes. A one-byte
// literal would be a Char constant, which has no address to move from, so it gets a #0 after
// it; the count still says one byte.
std::string MoveLine(const std::string& text, const char* member) {
  const std::string literal = text.size() == 1 ? PascalString(text + '\0') : PascalString(text);
  return std::string(kIndent) + "move(" + literal + " , VCheck." + member + ", " + std::to_string(text.size()) + ");";
}

void WriteCheck(const engine::FieldCheck& check, bool paradox, LineList& text) {
  const std::string indent = kIndent;
  text.push_back(indent + "FillChar(VCheck, sizeof(VCHKDesc), #0);");
  text.push_back(indent + "VCheck.ifldNum := " + std::to_string(check.field_number) + ";");
  text.push_back(indent + "VCheck.bRequired := " + BooleanText(check.required) + ";");
  text.push_back(indent + "VCheck.bHasMinVal := " + BooleanText(check.minimum.has_value()) + ";");
  text.push_back(indent + "VCheck.bHasMaxVal := " + BooleanText(check.maximum.has_value()) + ";");
  text.push_back(indent + "VCheck.bHasDefVal := " + BooleanText(check.default_value.has_value()) + ";");
  if (check.minimum) text.push_back(MoveLine(*check.minimum, "aMinVal"));
  if (check.maximum) text.push_back(MoveLine(*check.maximum, "aMaxVal"));
  if (check.default_value) text.push_back(MoveLine(*check.default_value, "aDefVal"));
  if (paradox) {
    text.push_back(indent + "VCheck.szPict := " + PascalString(check.picture) + ";");
    text.push_back(indent + "VCheck.elkupType := " + LookupTypeName(check.lookup_type) + ";");
    text.push_back(indent + "VCheck.szLkupTblName := " + PascalString(check.lookup_table) + ";");
  }
  // Each call hands AddVC exactly the one record at that address.
  text.push_back(indent + "AddVC(Detail, @VCheck, 1);");
  text.push_back("");
}

}  // namespace

void GenerateVcProcedure(const engine::TableSnapshot& detail, CreationUnitState& state, const std::string& driver_type) {
  const std::string indent = kIndent;
  LineList& text = state.ProcedureTextList;
  if (detail.checks.empty()) return;
  state.NeedAddVC = true;

  const std::string head = ProcedureName(state, "ValChk_", detail.name) + "(Detail : ttable)";
  WriteProcedureHead(state, head, ProcedureKind::ValidityCheck);
  text.push_back(indent + "Detail.TableName := " + PascalString(detail.name) + ";");
  text.push_back(indent + "Detail.exclusive := TRUE;");

  const bool paradox = driver_type == "PARADOX";
  for (const auto& check : detail.checks) WriteCheck(check, paradox, text);
  text.push_back(indent + "Detail.close;");
  text.push_back(indent + "Detail.exclusive := FALSE;");
  WriteProcedureTail(state);
}

}  // namespace orvinel::pascalgen
