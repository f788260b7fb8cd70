#include "sqlgen/sql_views.h"

#include <algorithm>

#include "common/ascii_text.h"
#include "common/base_name.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/sql_script.h"

namespace orvinel::sqlgen {
namespace {

bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// Why the script does not create the view; empty when it does.
std::string ReasonNotCreated(const engine::ViewDefinition& view, const engine::DatabaseSnapshot& snapshot,
                             const std::set<std::string>& left_out, const tSQLStrings& phrases) {
  if (!view.reason.empty()) return view.reason;
  for (const auto& table : view.tables) {
    const bool created = std::any_of(snapshot.tables.begin(), snapshot.tables.end(), [&](const auto& listed) {
      return UpperAscii(ExtractBaseName(listed.name)) == UpperAscii(table) &&
             !left_out.contains(LeftOutKey(listed.name));
    });
    if (!created) return "it reads the table " + table + ", which this script does not create";
  }
  for (const auto& piece : view.select) {
    if (piece.kind != engine::SqlPiece::Kind::sql && HasControlCharacter(piece.text)) {
      return "a name or text in it holds a line break or another control character";
    }
  }
  if (phrases.NameLimit != 0 && view.name.size() > phrases.NameLimit) {
    return "its name is longer than the " + std::to_string(phrases.NameLimit) + " bytes the server takes";
  }
  return {};
}

}  // namespace

std::string ViewSelectText(const std::vector<engine::SqlPiece>& select, const tSQLStrings& phrases) {
  std::string text;
  for (const auto& piece : select) {
    switch (piece.kind) {
      case engine::SqlPiece::Kind::sql: text += piece.text; break;
      case engine::SqlPiece::Kind::name: text += FormatPhrase(phrases.FieldMask, {piece.text}); break;
      case engine::SqlPiece::Kind::text: text += FormatPhrase("'%s'", {piece.text}); break;
    }
  }
  return text;
}

void GenerateSqlViews(const engine::DatabaseSnapshot& snapshot, const std::set<std::string>& left_out,
                      const tSQLStrings& phrases, LineList& lines) {
  if (phrases.View.empty()) return;
  const std::string indent = "      ";
  const auto comment = [&](const std::string& text) {
    return phrases.StartComment + " " + CommentText(text, phrases) + " " + phrases.EndComment;
  };
  for (const auto& view : snapshot.views) {
    const std::string reason = ReasonNotCreated(view, snapshot, left_out, phrases);
    if (!reason.empty()) {
      lines.push_back(comment("View " + view.name + " not created: " + reason));
      lines.push_back(indent + comment("Its SQL: " + view.sql));
      lines.push_back("");
      continue;
    }
    lines.push_back(comment("Code to create view " + view.name));
    lines.push_back(indent + FormatPhrase(phrases.View, {view.name, ViewSelectText(view.select, phrases)}) +
                    phrases.EOL);
    lines.push_back(indent + phrases.RunScript);
    lines.push_back("");
  }
}

}  // namespace orvinel::sqlgen
