#include "pascalgen/procedure_frame.h"

#include "common/ascii_text.h"

namespace orvinel::pascalgen {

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
