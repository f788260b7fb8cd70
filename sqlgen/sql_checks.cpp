#include "sqlgen/sql_checks.h"

#include <optional>

#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {
namespace {

class ValueWriter {
 public:
  ValueWriter(const tTypeMap* type_line, bool inline_checks) : m_type_line(type_line), m_inline(inline_checks) {}

  std::string operator()(const std::string& value) const {
    if (m_type_line != nullptr && !m_type_line->DefaultFormat.empty()) {
      return FormatPhrase(m_type_line->DefaultFormat, {value});
    }
    return m_inline ? "\"" + value + "\"" : value;
  }

 private:
  const tTypeMap* m_type_line;
  bool m_inline;
};

// A logical check value as the server's section writes it.
std::string ServerValue(const std::string& value, const engine::TFieldDef& field, const tSQLStrings& phrases) {
  if (field.DataType != engine::ftBoolean) return value;
  if (value == "TRUE" && !phrases.BooleanTrue.empty()) return phrases.BooleanTrue;
  if (value == "FALSE" && !phrases.BooleanFalse.empty()) return phrases.BooleanFalse;
  return value;
}

}  // namespace

std::string BareName(const std::string& column_text) {
  if (column_text.find('[') == std::string::npos) return column_text;
  std::string bare = column_text.substr(1);
  const auto bracket = bare.find(']');
  if (bracket != std::string::npos) bare.erase(bracket, 1);
  return bare;
}

void GenerateSqlChecks(const engine::TableSnapshot& table, CheckList& check_list, const SqlMaps& maps,
                       int entry_count) {
  const tSQLStrings& phrases = maps.SqlPhrases;
  const bool inline_checks = CheckPlacementOf(phrases) == CheckPlacement::in_table;
  for (const auto& check : table.checks) {
    const std::string column_text = FormatPhrase(phrases.FieldMask, {table.FieldName(check.field_number)});
    const engine::TFieldDef& field = table.fields[static_cast<std::size_t>(check.field_number - 1)];
    const tTypeMap* type_line = FindTypeLine(maps, entry_count, field.DataType);
    const ValueWriter value(type_line, inline_checks);
    const auto value_text = [&](const std::optional<std::string>& stored) {
      return stored ? ServerValue(*stored, field, phrases) : std::string();
    };
    const std::string minimum = value_text(check.minimum);
    const std::string maximum = value_text(check.maximum);
    if (check.default_value) check_list.push_back({column_text, true, value_text(check.default_value)});
    const std::string bare = BareName(column_text);
    const auto add_check = [&](const std::string& condition) {
      check_list.push_back({column_text, false, FormatPhrase(phrases.Check, {bare, condition})});
    };
    if (inline_checks) {
      if (check.minimum && check.maximum) {
        add_check("((" + bare + " >= " + value(minimum) + ") and (" + bare + " <= " + value(maximum) + "))");
      } else if (check.minimum) {
        add_check("(" + bare + ">= " + value(minimum) + ")");
      } else if (check.maximum) {
        add_check("(" + bare + "<= " + value(maximum) + ")");
      }
    } else {
      if (check.minimum) add_check(bare + ">=" + value(minimum));
      if (check.maximum) add_check(bare + "<=" + value(maximum));
    }
  }
}

}  // namespace orvinel::sqlgen
