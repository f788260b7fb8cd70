#include "sqlgen/sql_foreign_keys.h"

#include <stdexcept>

#include "common/base_name.h"
#include "engine/database_snapshot.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/sql_script.h"

namespace orvinel::sqlgen {
namespace {

template <typename Table>
NameList FieldNames(const Table& table, const std::vector<std::uint16_t>& numbers) {
  NameList list;
  for (const auto number : numbers) list.names.push_back(table.FieldName(number));
  return list;
}

std::string NoConstraintsLine(const tSQLStrings& phrases) {
  std::string line = "   " + phrases.StartComment + " There are no referential integrity checks on this table";
  if (!phrases.EndComment.empty()) line += " " + phrases.EndComment;
  return line;
}

std::string ListedNames(const NameList& list) {
  std::string text;
  for (const auto& name : list.names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// A constraint no server takes as a foreign key: the master's fields are not its declared key.
std::string LeftOutLine(const engine::TableLink& link, const NameList& fields, const NameList& master_fields,
                        const tSQLStrings& phrases) {
  const std::string master = MasterTableName(link.other_table);
  std::string line = phrases.StartComment + " " +
                     CommentText("Foreign key " + link.name + " (" + ListedNames(fields) + ") references " + master +
                                     " (" + ListedNames(master_fields) + "): left out, as those fields are not the "
                                     "primary key of " + master + ", the one key it is given here",
                                 phrases);
  if (!phrases.EndComment.empty()) line += " " + phrases.EndComment;
  return line;
}

const engine::MasterSnapshot& MasterOf(const engine::DatabaseSnapshot& snapshot, const engine::TableLink& link) {
  const engine::MasterSnapshot* master = snapshot.Master(MasterFileName(link.other_table));
  if (master == nullptr) throw std::logic_error("the snapshot was read without the masters of " + link.other_table);
  return *master;
}

NameList MasterColumns(const engine::MasterSnapshot& master, const std::vector<std::uint16_t>& numbers) {
  const std::vector<std::string> columns = engine::TargetColumnNames(master.field_names);
  NameList list;
  for (const auto number : numbers) {
    master.FieldName(number);  // raises for a number outside the master's fields
    list.names.push_back(columns[static_cast<std::size_t>(number - 1)]);
  }
  return list;
}

std::string LeftOutKeyLine(const engine::TableLink& link, const std::string& indent, const tSQLStrings& phrases) {
  return indent + phrases.StartComment + " Foreign key " + CommentText(link.name, phrases) + " to table " +
         CommentText(MasterTableName(link.other_table), phrases) + " left out: that table is not in this script " +
         phrases.EndComment;
}

}  // namespace

std::string MasterFileName(const std::string& other_table) { return ExtractFileName(other_table); }

std::string MasterTableName(const std::string& other_table) { return ExtractBaseName(MasterFileName(other_table)); }

std::vector<std::string> MasterTableNames(const engine::TableSnapshot& table) {
  std::vector<std::string> masters;
  for (const auto& link : table.links) {
    if (link.side != engine::rintMASTER) masters.push_back(MasterTableName(link.other_table));
  }
  return masters;
}

int GenerateSqlForeignKeys(const engine::DatabaseSnapshot& snapshot, const engine::TableSnapshot& table,
                           LineList& lines, const std::string& indent, const tSQLStrings& phrases,
                           std::vector<std::string>& names, const std::set<std::string>& left_out) {
  if (table.links.empty()) {
    lines.push_back(NoConstraintsLine(phrases));
    return 0;
  }
  // The comments on constraints left out go first, so that a clause ends the table's items.
  LineList clauses;
  for (const auto& link : table.links) {
    if (link.side == engine::rintMASTER) continue;
    const engine::MasterSnapshot& master = MasterOf(snapshot, link);
    if (master.error || left_out.contains(LeftOutKey(link.other_table))) {
      lines.push_back(LeftOutKeyLine(link, indent, phrases));
      continue;
    }
    const NameList master_fields = FieldNames(master, link.other_fields);
    if (!engine::IsPrimaryKey(master.indexes, master_fields.names)) {
      lines.push_back(indent + LeftOutLine(link, FieldNames(table, link.fields), master_fields, phrases));
      continue;
    }
    // Delete rule first: Firebird takes ON DELETE only in front of ON UPDATE (and ignores it after).
    const std::string rules = (link.delete_rule == engine::rintCASCADE ? phrases.DeleteCascade : phrases.DeleteRestrict) +
                              (link.update_rule == engine::rintCASCADE ? phrases.UpdateCascade : phrases.UpdateRestrict);
    const std::vector<PhraseArg> args = {link.name, FieldNames(table, link.fields), MasterTableName(link.other_table),
                                         MasterColumns(master, link.other_fields), rules};
    clauses.push_back(indent + FormatPhrase(phrases.Foreign, args) + ",");
    if (auto name = NameMadeByPhrase(phrases.Foreign, args)) names.push_back(*name);
  }
  lines.insert(lines.end(), clauses.begin(), clauses.end());
  return static_cast<int>(clauses.size());
}

}  // namespace orvinel::sqlgen
