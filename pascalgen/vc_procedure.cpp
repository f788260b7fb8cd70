#include "pascalgen/vc_procedure.h"

#include <array>

#include "engine/list_cursor.h"
#include "pascalgen/pascal_text.h"
#include "pascalgen/procedure_frame.h"
#include "pascalgen/procedure_name.h"

namespace orvinel::pascalgen {
namespace {

constexpr const char* kIndent = "   ";

constexpr std::array<const char*, 5> kLookupTypeNames = {"lkupNONE", "lkupPRIVATE", "lkupALLCORRESP", "lkupHELP",
                                                         "lkupALLCORRESPHELP"};

std::string BooleanText(std::uint16_t flag) { return flag != 0 ? "TRUE" : "FALSE"; }

std::string LookupTypeName(engine::LKUPType type) {
  if (type < kLookupTypeNames.size()) return kLookupTypeNames[type];
  return "LKUPType(" + std::to_string(type) + ")";  // a value without a name still compiles
}

// The move line of one check value. The count is the value's length in bytes. A one-byte
// literal would be a Char constant, which has no address to move from, so it gets a #0 after
// it; the count still says one byte.
std::string MoveLine(const char (&value)[engine::DBIMAXVCHKLEN + 1], const char* member) {
  const std::string text = engine::FieldValueToText(value);
  const std::string literal = text.size() == 1 ? PascalString(text + '\0') : PascalString(text);
  return std::string(kIndent) + "move(" + literal + " , VCheck." + member + ", " + std::to_string(text.size()) + ");";
}

void WriteCheck(const engine::VCHKDesc& check, bool paradox, LineList& text) {
  const std::string indent = kIndent;
  text.push_back(indent + "FillChar(VCheck, sizeof(VCHKDesc), #0);");
  text.push_back(indent + "VCheck.ifldNum := " + std::to_string(check.iFldNum) + ";");
  text.push_back(indent + "VCheck.bRequired := " + BooleanText(check.bRequired) + ";");
  text.push_back(indent + "VCheck.bHasMinVal := " + BooleanText(check.bHasMinVal) + ";");
  text.push_back(indent + "VCheck.bHasMaxVal := " + BooleanText(check.bHasMaxVal) + ";");
  text.push_back(indent + "VCheck.bHasDefVal := " + BooleanText(check.bHasDefVal) + ";");
  if (check.bHasMinVal != 0) text.push_back(MoveLine(check.aMinVal, "aMinVal"));
  if (check.bHasMaxVal != 0) text.push_back(MoveLine(check.aMaxVal, "aMaxVal"));
  if (check.bHasDefVal != 0) text.push_back(MoveLine(check.aDefVal, "aDefVal"));
  if (paradox) {
    text.push_back(indent + "VCheck.szPict := " + PascalString(engine::FixedText(check.szPict)) + ";");
    text.push_back(indent + "VCheck.elkupType := " + LookupTypeName(check.elkupType) + ";");
    text.push_back(indent + "VCheck.szLkupTblName := " + PascalString(engine::FixedText(check.szLkupTblName)) + ";");
  }
  // Each call hands AddVC exactly the one record at that address.
  text.push_back(indent + "AddVC(Detail, @VCheck, 1);");
  text.push_back("");
}

}  // namespace

void GenerateVcProcedure(engine::TTable& detail, CreationUnitState& state, const std::string& driver_type) {
  const std::string indent = kIndent;
  LineList& text = state.ProcedureTextList;

  engine::ListCursor list;
  engine::Check(engine::DbiOpenVchkList(detail.DBHandle(), detail.TableName.c_str(), nullptr, list.Handle()));
  engine::CURProps properties;
  engine::Check(engine::DbiGetCursorProps(detail.Handle(), properties));
  if (properties.iValChecks == 0) {
    list.Close();
    return;
  }
  state.NeedAddVC = true;

  const std::string head = ProcedureName(state, "ValChk_", detail.TableName) + "(Detail : ttable)";
  WriteProcedureHead(state, head, ProcedureKind::ValidityCheck);
  text.push_back(indent + "Detail.TableName := " + PascalString(detail.TableName) + ";");
  text.push_back(indent + "Detail.exclusive := TRUE;");

  const bool paradox = driver_type == "PARADOX";
  engine::ForEachListRecord<engine::VCHKDesc>(
      list, [&](const engine::VCHKDesc& check) { WriteCheck(check, paradox, text); });
  text.push_back(indent + "Detail.close;");
  text.push_back(indent + "Detail.exclusive := FALSE;");
  WriteProcedureTail(state);
  list.Close();
}

}  // namespace orvinel::pascalgen
