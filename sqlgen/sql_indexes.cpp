#include "sqlgen/sql_indexes.h"

#include <algorithm>

#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {

std::string FirstListedField(const std::string& field_list) { return field_list.substr(0, field_list.find(',')); }

int CountChar(char ch, const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), ch));
}

void GenerateSqlIndexes(const engine::TableSnapshot& table, const std::string& base_name, KeyList& key_list,
                        const tSQLStrings& phrases) {
  for (const auto& index : table.indexes) {
    const NameList fields{index.FieldNames};
    if (!index.Options.Contains(engine::ixPrimary) && fields.names.empty()) {
      // The expression is the source's own language; it stays out of the comment, which it could end.
      std::string note = phrases.StartComment + " Index " + CommentText(index.Name, phrases) +
                         " is on an expression, which has no SQL form here: left out";
      if (!phrases.EndComment.empty()) note += " " + phrases.EndComment;
      key_list.push_back({note, true});
    } else if (!index.Options.Contains(engine::ixPrimary)) {
      key_list.push_back({FormatPhrase(phrases.Index, {index.Name, base_name, fields})});
    } else if (CountChar('%', phrases.Primary) == 1) {
      key_list.push_back({FormatPhrase(phrases.Primary, {fields})});
    } else {
      key_list.push_back({FormatPhrase(phrases.Primary, {FirstListedField(JoinedNames(fields)), fields})});
    }
  }
}

}  // namespace orvinel::sqlgen
