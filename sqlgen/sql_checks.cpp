#include "sqlgen/sql_checks.h"

#include "engine/dbi.h"
#include "engine/list_cursor.h"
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
std::string ServerValue(const std::string& value, const engine::TFieldDef* field, const tSQLStrings& phrases) {
  if (field == nullptr || field->DataType != engine::ftBoolean) return value;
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

void GenerateSqlChecks(engine::TTable& table, CheckList& check_list, const SqlMaps& maps, int entry_count) {
  const tSQLStrings& phrases = maps.SqlPhrases;
  engine::ListCursor list;
  engine::Check(engine::DbiOpenVchkList(table.DBHandle(), table.TableName.c_str(), nullptr, list.Handle()));
  engine::CURProps properties;
  engine::Check(engine::DbiGetCursorProps(table.Handle(), properties));
  if (properties.iValChecks == 0) return;

  const bool inline_checks = CheckPlacementOf(phrases) == CheckPlacement::in_table;
  engine::ForEachListRecord<engine::VCHKDesc>(list, [&](const engine::VCHKDesc& check) {
    const std::string column_text = FormatPhrase(phrases.FieldMask, {table.Fields[check.iFldNum - 1].FieldName});
    const tTypeMap* type_line = nullptr;
    const engine::TFieldDef* field = nullptr;
    if (check.iFldNum >= 1 && check.iFldNum <= table.FieldDefs.Count()) {
      field = &table.FieldDefs[check.iFldNum - 1];
      type_line = FindTypeLine(maps, entry_count, field->DataType);
    }
    const ValueWriter value(type_line, inline_checks);
    const auto value_text = [&](const auto& stored) {
      return ServerValue(engine::FieldValueToText(stored), field, phrases);
    };
    const std::string minimum = check.bHasMinVal ? value_text(check.aMinVal) : std::string();
    const std::string maximum = check.bHasMaxVal ? value_text(check.aMaxVal) : std::string();
    if (check.bHasDefVal) check_list.push_back({column_text, true, value_text(check.aDefVal)});
    const std::string bare = BareName(column_text);
    const auto add_check = [&](const std::string& condition) {
      check_list.push_back({column_text, false, FormatPhrase(phrases.Check, {bare, condition})});
    };
    if (inline_checks) {
      if (check.bHasMinVal && check.bHasMaxVal) {
        add_check("((" + bare + " >= " + value(minimum) + ") and (" + bare + " <= " + value(maximum) + "))");
      } else if (check.bHasMinVal) {
        add_check("(" + bare + ">= " + value(minimum) + ")");
      } else if (check.bHasMaxVal) {
        add_check("(" + bare + "<= " + value(maximum) + ")");
      }
    } else {
      if (check.bHasMinVal) add_check(bare + ">=" + value(minimum));
      if (check.bHasMaxVal) add_check(bare + "<=" + value(maximum));
    }
  });
}

}  // namespace orvinel::sqlgen
