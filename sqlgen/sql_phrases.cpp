#include "sqlgen/sql_phrases.h"

#include <array>
#include <string_view>
#include <utility>

#include "sqlgen/next_map_field.h"

namespace orvinel::sqlgen {
namespace {

using PhraseMember = std::string tSQLStrings::*;

constexpr std::array<std::pair<std::string_view, PhraseMember>, 43> kPhraseKeys = {{
    {"StartComment", &tSQLStrings::StartComment},
    {"EndComment", &tSQLStrings::EndComment},
    {"CreateTable", &tSQLStrings::CreateTable},
    {"DropTable", &tSQLStrings::DropTable},
    {"CreateDB", &tSQLStrings::CreateDB},
    {"CreateDBUser", &tSQLStrings::CreateDBUser},
    {"DropDB", &tSQLStrings::DropDB},
    {"Default", &tSQLStrings::Default},
    {"Check", &tSQLStrings::Check},
    {"CheckSplit", &tSQLStrings::CheckSplit},
    {"Primary", &tSQLStrings::Primary},
    {"Foreign", &tSQLStrings::Foreign},
    {"Index", &tSQLStrings::Index},
    {"RunScript", &tSQLStrings::RunScript},
    {"Required", &tSQLStrings::Required},
    {"NotRequired", &tSQLStrings::NotRequired},
    {"FieldMask", &tSQLStrings::FieldMask},
    {"EOL", &tSQLStrings::EOL},
    {"UpdateCascade", &tSQLStrings::UpdateCascade},
    {"UpdateRestrict", &tSQLStrings::UpdateRestrict},
    {"BooleanTrue", &tSQLStrings::BooleanTrue},
    {"BooleanFalse", &tSQLStrings::BooleanFalse},
    {"DeleteCascade", &tSQLStrings::DeleteCascade},
    {"DeleteRestrict", &tSQLStrings::DeleteRestrict},
    {"DataBegin", &tSQLStrings::DataBegin},
    {"DataEnd", &tSQLStrings::DataEnd},
    {"DataInsert", &tSQLStrings::DataInsert},
    {"DataCopy", &tSQLStrings::DataCopy},
    {"DataRowSeparator", &tSQLStrings::DataRowSeparator},
    {"DataRows", &tSQLStrings::DataRows},
    {"DataControl", &tSQLStrings::DataControl},
    {"DataControlText", &tSQLStrings::DataControlText},
    {"DataIdentityStart", &tSQLStrings::DataIdentityStart},
    {"DataIdentityRestart", &tSQLStrings::DataIdentityRestart},
    {"DataDateRange", &tSQLStrings::DataDateRange},
    {"DataInvalid", &tSQLStrings::DataInvalid},
    {"DataTextNul", &tSQLStrings::DataTextNul},
    {"NameLimit", &tSQLStrings::NameLimit},
    {"DataLiteralLimit", &tSQLStrings::DataLiteralLimit},
    {"DataPieceFirst", &tSQLStrings::DataPieceFirst},
    {"DataPieceNext", &tSQLStrings::DataPieceNext},
    {"DataPieceValue", &tSQLStrings::DataPieceValue},
    {"DataPieceEnd", &tSQLStrings::DataPieceEnd},
}};

}  // namespace

void ParsePhraseLine(const std::string& line, tSQLStrings& phrases) {
  std::string rest = line;
  std::string key;
  std::string value;
  NextMapField(rest, key);
  NextMapField(rest, value);
  for (const auto& [name, member] : kPhraseKeys) {
    if (key == name) {
      phrases.*member = std::move(value);
      return;
    }
  }
}

}  // namespace orvinel::sqlgen
