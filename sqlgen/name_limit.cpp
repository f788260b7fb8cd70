#include "sqlgen/name_limit.h"

namespace orvinel::sqlgen {

void CheckNameLengths(const LineList& lines, const tSQLStrings& phrases, const std::string& server,
                      const std::string& table_name) {
  const std::size_t limit = phrases.NameLimit;
  if (limit == 0 || phrases.FieldMask.empty()) return;
  const char opening = phrases.FieldMask.front();
  if (opening != '"' && opening != '`' && opening != '[') return;
  const char closing = opening == '[' ? ']' : opening;
  for (const auto& line : lines) {
    // Names between the quote characters, outside '...' values; a doubled quote is one character.
    bool in_value = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (line[at] == '\'') {
        in_value = !in_value;
        continue;
      }
      if (in_value || line[at] != opening) continue;
      std::string name;
      std::size_t end = at + 1;
      for (; end < line.size(); ++end) {
        if (line[end] != closing) {
          name += line[end];
        } else if (end + 1 < line.size() && line[end + 1] == closing && closing != ']') {
          name += closing;
          ++end;
        } else {
          break;
        }
      }
      if (name.size() > limit) {
        throw ENameTooLong("Table " + table_name + ": the name \"" + name + "\" has " + std::to_string(name.size()) +
                           " bytes; " + server + " takes names of at most " + std::to_string(limit) +
                           " bytes (NameLimit in SQL Maps.txt). Rename it in the source or choose another server.");
      }
      at = end;
    }
  }
}

}  // namespace orvinel::sqlgen
