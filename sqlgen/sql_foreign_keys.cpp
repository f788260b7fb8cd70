#include "sqlgen/sql_foreign_keys.h"

#include <algorithm>
#include <cstring>

#include "common/base_name.h"
#include "engine/dbi.h"
#include "pascalgen/list_cursor.h"
#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {
namespace {

// Closes the master table object however the clause ends.
class OpenMaster {
 public:
  explicit OpenMaster(engine::TTable& master) : m_master(master) { m_master.Open(); }
  ~OpenMaster() { m_master.Close(); }
  OpenMaster(const OpenMaster&) = delete;
  OpenMaster& operator=(const OpenMaster&) = delete;

 private:
  engine::TTable& m_master;
};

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
  pascalgen::ListCursor list;
  engine::Check(engine::DbiOpenRintList(table.DBHandle(), table.TableName.c_str(), nullptr, list.Handle()));
  engine::Check(engine::DbiSetToBegin(list.Handle()));
  engine::RINTDesc constraint;
  while (true) {
    const engine::DBIResult status = engine::DbiGetNextRecord(list.Handle(), engine::dbiNOLOCK, &constraint, nullptr);
    if (status == engine::DBIERR_EOF) break;
    engine::Check(status);
    visit(constraint);
  }
}

}  // namespace

std::string MasterTableName(const engine::RINTDesc& constraint) {
  const std::size_t length = strnlen(constraint.szTblName, sizeof constraint.szTblName);
  return ExtractBaseName(ExtractFileName(std::string_view(constraint.szTblName, length)));
}

std::vector<std::string> MasterTableNames(engine::TTable& table) {
  std::vector<std::string> masters;
  if (ConstraintCount(table) == 0) return masters;
  ForEachConstraint(table, [&](const engine::RINTDesc& constraint) {
    if (constraint.eType != engine::rintMASTER) masters.push_back(MasterTableName(constraint));
  });
  return masters;
}

int GenerateSqlForeignKeys(engine::TTable& table, engine::TTable& master, LineList& lines, const std::string& indent,
                           const tSQLStrings& phrases) {
  if (ConstraintCount(table) == 0) {
    lines.push_back(NoConstraintsLine(phrases));
    return 0;
  }
  int clauses = 0;
  ForEachConstraint(table, [&](const engine::RINTDesc& constraint) {
    if (constraint.eType == engine::rintMASTER) return;
    master.TableName = MasterTableName(constraint);
    master.DatabaseName = table.DatabaseName;
    OpenMaster open(master);
    const std::size_t name_length = strnlen(constraint.szRintName, sizeof constraint.szRintName);
    // Delete rule first: Firebird takes ON DELETE only in front of ON UPDATE (and ignores it after).
    const std::string rules =
        (constraint.eDelOp == engine::rintCASCADE ? phrases.DeleteCascade : phrases.DeleteRestrict) +
        (constraint.eModOp == engine::rintCASCADE ? phrases.UpdateCascade : phrases.UpdateRestrict);
    const std::string clause = FormatPhrase(
        phrases.Foreign, {std::string(constraint.szRintName, name_length),
                          FieldNames(table, constraint.aiThisTabFld, constraint.iFldCount), master.TableName,
                          FieldNames(master, constraint.aiOthTabFld, constraint.iFldCount), rules});
    lines.push_back(indent + clause + ",");
    ++clauses;
  });
  return clauses;
}

}  // namespace orvinel::sqlgen
