#include "pascalgen/ri_procedure.h"

#include <algorithm>

#include "common/base_name.h"
#include "engine/list_cursor.h"
#include "pascalgen/pascal_text.h"
#include "pascalgen/procedure_frame.h"
#include "pascalgen/procedure_name.h"

namespace orvinel::pascalgen {
namespace {

constexpr const char* kIndent = "   ";

std::string RuleName(engine::RINTQual rule) {
  switch (rule) {
    case engine::rintRESTRICT: return "rintRESTRICT";
    case engine::rintCASCADE: return "rintCASCADE";
  }
  return {};
}

void WriteConstraint(const engine::RINTDesc& constraint, LineList& text) {
  const std::string indent = kIndent;
  const std::string other_table = PascalString(ExtractFileName(engine::FixedText(constraint.szTblName)));
  text.push_back(indent + "Master.TableName := " + other_table + ";");
  text.push_back(indent + "Master.exclusive := TRUE;");
  text.push_back(indent + "Master.open;");
  text.push_back(indent + "rInt.iRintNum := " + std::to_string(constraint.iRintNum) + ";");
  text.push_back(indent + "rInt.szRintName := " + PascalString(engine::FixedText(constraint.szRintName)) + ";");
  text.push_back(indent + "rInt.eType := rintDEPENDENT;");
  text.push_back(indent + "rInt.szTblName := " + other_table + ";");
  // A rule the engine does not name gets no line.
  if (const std::string rule = RuleName(constraint.eModOp); !rule.empty()) {
    text.push_back(indent + "rInt.eModOp := " + rule + ";");
  }
  if (const std::string rule = RuleName(constraint.eDelOp); !rule.empty()) {
    text.push_back(indent + "rInt.eDelOp := " + rule + ";");
  }
  text.push_back(indent + "rInt.iFldCount := " + std::to_string(constraint.iFldCount) + ";");
  // The record holds at most 16 field numbers, whatever the count says.
  const int positions = std::min<int>(constraint.iFldCount, engine::DBIMAXFLDSINKEY);
  for (int position = 0; position < positions; ++position) {
    text.push_back(indent + "RInt.aiThisTabFld[" + std::to_string(position) +
                   "] := " + std::to_string(constraint.aiThisTabFld[position]) + ";");
  }
  for (int position = 0; position < positions; ++position) {
    text.push_back(indent + "RInt.aiOthTabFld[" + std::to_string(position) +
                   "] := " + std::to_string(constraint.aiOthTabFld[position]) + ";");
  }
  text.push_back(indent + "AddRI(Master, Detail, @RINT);");
  text.push_back(indent + "Master.close;");
  text.push_back(indent + "Master.exclusive := FALSE;");
}

}  // namespace

void GenerateRiProcedure(engine::TTable& detail, CreationUnitState& state) {
  const std::string indent = kIndent;
  LineList& text = state.ProcedureTextList;

  engine::CURProps properties;
  engine::Check(engine::DbiGetCursorProps(detail.Handle(), properties));
  if (properties.iRefIntChecks == 0) {
    text.push_back(indent + "//There are no referential integrity checks on table: " +
                   PascalLineCommentText(detail.TableName));
    return;
  }
  state.NeedAddRI = true;

  engine::ListCursor list;
  engine::Check(engine::DbiOpenRintList(detail.DBHandle(), detail.TableName.c_str(), nullptr, list.Handle()));

  bool opened = false;
  engine::ForEachListRecord<engine::RINTDesc>(list, [&](const engine::RINTDesc& constraint) {
    if (constraint.eType == engine::rintMASTER) return;  // another table depends on this one
    if (!opened) {
      const std::string head = ProcedureName(state, "Rint_", detail.TableName) + "(Master, Detail : ttable)";
      WriteProcedureHead(state, head, ProcedureKind::ReferentialIntegrity);
      text.push_back(indent + "Detail.TableName := " + PascalString(detail.TableName) + ";");
      text.push_back(indent + "Detail.exclusive := TRUE;");
      text.push_back(indent + "Detail.open;");
      text.push_back("");
      opened = true;
    }
    WriteConstraint(constraint, text);
  });
  if (opened) {
    text.push_back(indent + "Detail.close;");
    text.push_back(indent + "Detail.exclusive := FALSE;");
    WriteProcedureTail(state);
  }
  list.Close();
}

}  // namespace orvinel::pascalgen
