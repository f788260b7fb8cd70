#include "pascalgen/procedure_frame.h"

namespace orvinel::pascalgen {

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void DeclareProcedure(CreationUnitState& state, const std::string& head) {
  state.ProcedureNameList.push_back("procedure " + head + ";");
  state.DeclaredNames.insert(LowerAscii(head.substr(0, head.find('('))));
}

void WriteProcedureHead(CreationUnitState& state, const std::string& head, ProcedureKind kind) {
  DeclareProcedure(state, head);
  LineList& text = state.ProcedureTextList;
  text.push_back("");
  text.push_back("procedure " + head + ";");
  text.push_back("var");
  text.push_back(kind == ProcedureKind::ReferentialIntegrity ? "   RInt: RINTDesc;" : "   VCheck: VCHKDesc;");
  text.push_back("begin");
}

void WriteProcedureTail(CreationUnitState& state) {
  LineList& text = state.ProcedureTextList;
  text.push_back("");
  text.push_back("end;");
  text.push_back("");
}

}  // namespace orvinel::pascalgen
