#include "sqlgen/sql_phrases.h"

#include <array>
#include <string_view>
#include <utility>

#include "sqlgen/sql_map_file.h"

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

void BreakMark(std::string& text, const std::string& mark) {
  if (mark.empty()) return;
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
    if (mark.size() == 1) {
      text[at] = '_';
    } else {
      text.insert(at + 1, 1, ' ');
    }
  }
}

}  // namespace

std::string CommentText(std::string_view text, const tSQLStrings& phrases) {
  std::string inert(text);
  for (auto& c : inert) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  BreakMark(inert, phrases.StartComment);
  BreakMark(inert, phrases.EndComment);
  return inert;
}

CheckPlacement CheckPlacementOf(const tSQLStrings& phrases) {
  if (phrases.CheckSplit == "FALSE") return CheckPlacement::in_table;
  if (phrases.CheckSplit == "TRUE") return CheckPlacement::separate;
  return CheckPlacement::none;
}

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
