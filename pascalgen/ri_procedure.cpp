#include "pascalgen/ri_procedure.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/base_name.h"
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

void WriteConstraint(const engine::TableLink& constraint, LineList& text) {
  const std::string indent = kIndent;
  const std::string other_table = PascalString(ExtractFileName(constraint.other_table));
  text.push_back(indent + "Master.TableName := " + other_table + ";");
  text.push_back(indent + "Master.exclusive := TRUE;");
  text.push_back(indent + "Master.open;");
  text.push_back(indent + "rInt.iRintNum := " + std::to_string(constraint.number) + ";");
  text.push_back(indent + "rInt.szRintName := " + PascalString(constraint.name) + ";");
  text.push_back(indent + "rInt.eType := rintDEPENDENT;");
  text.push_back(indent + "rInt.szTblName := " + other_table + ";");
  // A rule the engine does not name gets no line.
  if (const std::string rule = RuleName(constraint.update_rule); !rule.empty()) {
    text.push_back(indent + "rInt.eModOp := " + rule + ";");
  }
  if (const std::string rule = RuleName(constraint.delete_rule); !rule.empty()) {
    text.push_back(indent + "rInt.eDelOp := " + rule + ";");
  }
  text.push_back(indent + "rInt.iFldCount := " + std::to_string(constraint.field_count) + ";");
  // The record holds at most 16 field numbers, whatever the count says.
  for (std::size_t position = 0; position < constraint.fields.size(); ++position) {
    text.push_back(indent + "RInt.aiThisTabFld[" + std::to_string(position) +
                   "] := " + std::to_string(constraint.fields[position]) + ";");
  }
  for (std::size_t position = 0; position < constraint.other_fields.size(); ++position) {
    text.push_back(indent + "RInt.aiOthTabFld[" + std::to_string(position) +
                   "] := " + std::to_string(constraint.other_fields[position]) + ";");
  }
  text.push_back(indent + "AddRI(Master, Detail, @RINT);");
  text.push_back(indent + "Master.close;");
  text.push_back(indent + "Master.exclusive := FALSE;");
}

}  // namespace

void GenerateRiProcedure(const engine::TableSnapshot& detail, CreationUnitState& state) {
  const std::string indent = kIndent;
  LineList& text = state.ProcedureTextList;

  if (detail.links.empty()) {
    text.push_back(indent + "//There are no referential integrity checks on table: " +
                   PascalLineCommentText(detail.name));
    return;
  }
  state.NeedAddRI = true;

  bool opened = false;
  for (const auto& constraint : detail.links) {
    if (constraint.side == engine::rintMASTER) continue;  // another table depends on this one
    if (!opened) {
      const std::string head = ProcedureName(state, "Rint_", detail.name) + "(Master, Detail : ttable)";
      WriteProcedureHead(state, head, ProcedureKind::ReferentialIntegrity);
      text.push_back(indent + "Detail.TableName := " + PascalString(detail.name) + ";");
      text.push_back(indent + "Detail.exclusive := TRUE;");
      text.push_back(indent + "Detail.open;");
      text.push_back("");
      opened = true;
    }
    if (state.LeftOutTables.contains(LowerAscii(ExtractFileName(constraint.other_table)))) {
      text.push_back(indent + "{ Constraint " + PascalBraceCommentText(constraint.name) + " to table " +
                     PascalBraceCommentText(ExtractFileName(constraint.other_table)) +
                     " left out: that table is not created }");
      continue;
    }
    WriteConstraint(constraint, text);
  }
  if (opened) {
    text.push_back(indent + "Detail.close;");
    text.push_back(indent + "Detail.exclusive := FALSE;");
    WriteProcedureTail(state);
  }
}

}  // namespace orvinel::pascalgen
