#include "sqlgen/sql_foreign_keys.h"

#include <algorithm>

#include "common/base_name.h"
#include "engine/dbi.h"
#include "engine/list_cursor.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {
namespace {

NameList FieldNames(const engine::TTable& table, const std::uint16_t (&numbers)[engine::DBIMAXFLDSINKEY],
                    std::uint16_t count) {
  NameList list;
  const int fields = std::min<int>(count, engine::DBIMAXFLDSINKEY);
  for (int i = 0; i < fields; ++i) list.names.push_back(table.Fields[numbers[i] - 1].FieldName);
  return list;
}

std::string NoConstraintsLine(const tSQLStrings& phrases) {
  std::string line = "   " + phrases.StartComment + " There are no referential integrity checks on this table";
  if (!phrases.EndComment.empty()) line += " " + phrases.EndComment;
  return line;
}

std::uint16_t ConstraintCount(engine::TTable& table) {
  engine::CURProps properties;
  engine::Check(engine::DbiGetCursorProps(table.Handle(), properties));
  return properties.iRefIntChecks;
}

// Calls `visit` for every constraint record of the open table, in the engine's order.
template <typename Visit>
void ForEachConstraint(engine::TTable& table, Visit visit) {
  engine::ListCursor list;
  engine::Check(engine::DbiOpenRintList(table.DBHandle(), table.TableName.c_str(), nullptr, list.Handle()));
  engine::ForEachListRecord<engine::RINTDesc>(list, visit);
}

}  // namespace

std::string MasterFileName(const engine::RINTDesc& constraint) {
  return ExtractFileName(engine::FixedText(constraint.szTblName));
}

std::string MasterTableName(const engine::RINTDesc& constraint) { return ExtractBaseName(MasterFileName(constraint)); }

std::vector<std::string> MasterTableNames(engine::TTable& table) {
  std::vector<std::string> masters;
  if (ConstraintCount(table) == 0) return masters;
  ForEachConstraint(table, [&](const engine::RINTDesc& constraint) {
    if (constraint.eType != engine::rintMASTER) masters.push_back(MasterTableName(constraint));
  });
  return masters;
}

int GenerateSqlForeignKeys(engine::TTable& table, engine::TTable& master, LineList& lines, const std::string& indent,
                           const tSQLStrings& phrases, std::vector<std::string>& names) {
  if (ConstraintCount(table) == 0) {
    lines.push_back(NoConstraintsLine(phrases));
    return 0;
  }
  int clauses = 0;
  ForEachConstraint(table, [&](const engine::RINTDesc& constraint) {
    if (constraint.eType == engine::rintMASTER) return;
    master.TableName = MasterFileName(constraint);
    master.DatabaseName = table.DatabaseName;
    const engine::OpenedTable open(master);
    // Delete rule first: Firebird takes ON DELETE only in front of ON UPDATE (and ignores it after).
    const std::string rules =
        (constraint.eDelOp == engine::rintCASCADE ? phrases.DeleteCascade : phrases.DeleteRestrict) +
        (constraint.eModOp == engine::rintCASCADE ? phrases.UpdateCascade : phrases.UpdateRestrict);
    const std::vector<PhraseArg> args = {engine::FixedText(constraint.szRintName),
                                         FieldNames(table, constraint.aiThisTabFld, constraint.iFldCount),
                                         MasterTableName(constraint),
                                         FieldNames(master, constraint.aiOthTabFld, constraint.iFldCount), rules};
    const std::string clause = FormatPhrase(phrases.Foreign, args);
    if (auto name = NameMadeByPhrase(phrases.Foreign, args)) names.push_back(*name);
    lines.push_back(indent + clause + ",");
    ++clauses;
  });
  return clauses;
}

}  // namespace orvinel::sqlgen
