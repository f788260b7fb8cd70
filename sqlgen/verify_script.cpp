/*
 * Builds the SQL lines with which a server checks its loaded tables against the figures gathered
 * in a DataSummary. For each table FiguresOf pairs aggregate expressions with the literals they
 * must equal, and LineExpression folds them into one CASE that yields an OK line or the first
 * mismatch. VerifyScript sets both into the section's phrases, between the optional opening and
 * closing ones. The overloads that take a map path load the section first, with its notices
 * silenced.
 */
#include "sqlgen/verify_script.h"

#include <charconv>

#include "common/notices.h"
#include "sqlgen/data_error.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/sql_map_file.h"

namespace orvinel::sqlgen {
namespace {

class SilentNotices final : public Notices {
 public:
  // Messages are dropped, so loading the maps here shows nothing to the user.
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
};

// A text of the script's own between single quotes.
std::string Quoted(std::string_view text) {
  std::string literal = "'";
  for (const char c : text) {
    literal += c;
    // A quote inside the text is doubled, so O'Brien becomes 'O''Brien' and does not end the
    // literal early.
    if (c == '\'') literal += '\'';
  }
  return literal + "'";
}

// A double as a literal every server reads as a double: its shortest digits with an exponent.
std::string DoubleLiteral(double number) {
  // The scientific format forces an exponent even on plain numbers: 134.85 becomes 1.3485e+02. The
  // shortest digits still read back as the same double.
  char digits[40];
  const auto result = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::scientific);
  return std::string(digits, result.ptr);
}

// Picks the phrase that brings a column into the text its digest was computed on. Kinds without a
// case of their own share VerifyText.
const std::string& CanonicalPhrase(const tSQLStrings& phrases, FigureKind kind) {
  switch (kind) {
    case FigureKind::integer: return phrases.VerifyInteger;
    case FigureKind::decimal: return phrases.VerifyDecimal;
    case FigureKind::logical: return phrases.VerifyLogical;
    case FigureKind::date: return phrases.VerifyDate;
    case FigureKind::time: return phrases.VerifyTime;
    case FigureKind::timestamp: return phrases.VerifyTimestamp;
    case FigureKind::binary: return phrases.VerifyBinary;
    case FigureKind::number:
    case FigureKind::text: break;
  }
  return phrases.VerifyText;
}

// One figure the server computes, under its own name in the figures query, and what it must be.
struct Figure {
  std::string alias;
  std::string expression;  // over the table's rows
  std::string expected;    // a literal
  std::string what;        // "rows", "column X digest"
  bool null_is_zero = false;  // a sum: NULL over no values
  bool may_be_null = false;   // a least or greatest value, NULL where it must not be
};

// Aliases join a letter to the column's position from 1 (v1, d1, l1, g1), so they stay unique and
// need no quoting whatever the columns are called.
std::vector<Figure> FiguresOf(const tSQLStrings& phrases, const TableSummary& table) {
  std::vector<Figure> figures;
  // The row count comes first and so is the first thing tested: lost rows are reported as such,
  // not as a digest that differs.
  figures.push_back({"r", "count(*)", std::to_string(table.rows_written), "rows"});
  for (std::size_t index = 0; index < table.columns.size(); ++index) {
    const ColumnFigures& column = table.columns[index];
    const std::string number = std::to_string(index + 1);
    const std::string name = FormatPhrase(phrases.FieldMask, {column.name});
    const std::string what = "column " + column.name;
    // count over a column skips NULLs, so this compares the number of values present.
    figures.push_back({"v" + number, "count(" + name + ")", std::to_string(column.values), what + " values"});
    if (column.digest) {
      const std::string& canonical = CanonicalPhrase(phrases, column.kind);
      // An empty phrase means the column is hashed as it is, without a conversion.
      const std::string text = canonical.empty() ? name : FormatPhrase(canonical, {name});
      // sum gives NULL when there are no values, where the expected digest is a number; the
      // null_is_zero flag covers that.
      figures.push_back({"d" + number, "sum(" + FormatPhrase(phrases.VerifyHash, {text}) + ")",
                         std::to_string(*column.digest), what + " digest", true, false});
    }
    if (column.least) {
      figures.push_back({"l" + number, "min(" + name + ")", DoubleLiteral(*column.least), what + " least", false, true});
    }
    if (column.greatest) {
      figures.push_back(
          {"g" + number, "max(" + name + ")", DoubleLiteral(*column.greatest), what + " greatest", false, true});
    }
  }
  return figures;
}

// The table's line: OK, or the first figure that differs.
std::string LineExpression(const tSQLStrings& phrases, const TableSummary& table, const std::vector<Figure>& figures) {
  // CASE takes the first WHEN that holds, so the order of `figures` decides which difference is
  // reported. A table with three rows starts as CASE WHEN r <> 3 THEN ...
  const auto join = [&](const std::string& left, const std::string& right) {
    return FormatPhrase(phrases.VerifyJoin, {left, right});
  };
  std::string line = "CASE";
  for (const Figure& figure : figures) {
    std::string differs = (figure.null_is_zero ? "COALESCE(" + figure.alias + ", 0)" : figure.alias) + " <> " +
                          figure.expected;
    // Comparing NULL with <> is unknown, not true, so a missing least or greatest value would slip
    // through to the OK line without its own test.
    if (figure.may_be_null) differs = "(" + figure.alias + " IS NULL OR " + differs + ")";
    // The figure is turned into text before it is joined, and a NULL is replaced by the word,
    // since in standard SQL joining a NULL makes the whole message NULL.
    const std::string shown = FormatPhrase(phrases.VerifyNumberText, {figure.alias});
    line += " WHEN " + differs + " THEN " +
            join(join(Quoted("MISMATCH " + table.table + ": " + figure.what + " "),
                      "COALESCE(" + shown + ", " + Quoted("NULL") + ")"),
                 Quoted(", expected " + figure.expected));
  }
  std::string ok = "OK " + table.table + ": " + std::to_string(table.rows_written) +
                   (table.rows_written == 1 ? " row" : " rows");
  if (table.rows_set_aside > 0) ok += " (" + std::to_string(table.rows_set_aside) + " set aside by the data script)";
  line += " ELSE " + Quoted(ok) + " END";
  return line;
}

}  // namespace

// The digest kind and the table phrase are the required parts; the missing, begin and end phrases
// may be empty, and their lines are then left out.
bool HasVerifyPhrases(const tSQLStrings& phrases) {
  return phrases.VerifyDigest.has_value() && !phrases.VerifyTable.empty();
}

LineList VerifyScript(const SqlMaps& maps, const std::string& server, const DataSummary& summary) {
  const tSQLStrings& phrases = maps.SqlPhrases;
  if (!HasVerifyPhrases(phrases)) {
    // Thrown before any line is made, so a caller never gets half a script.
    throw EDataError("The section [" + server + "] of SQL Maps.txt has no verification phrases (VerifyDigest and "
                     "VerifyTable): no verification script can be written for " + server + ".");
  }
  LineList lines;
  // Every table is looked for before anything is kept on the server: a missing one leaves nothing.
  if (!phrases.VerifyMissing.empty()) {
    for (const auto& table : summary.tables) lines.push_back(FormatPhrase(phrases.VerifyMissing, {table.base_name, table.table}));
  }
  if (!phrases.VerifyBegin.empty()) lines.push_back(FormatPhrase(phrases.VerifyBegin, {}));
  std::int64_t number = 0;
  for (const auto& table : summary.tables) {
    const std::vector<Figure> figures = FiguresOf(phrases, table);
    std::string list;
    // Yields a select list such as count(*) AS r, count(x) AS v1; the CASE refers to these
    // aliases.
    for (const Figure& figure : figures) list += (list.empty() ? "" : ", ") + figure.expression + " AS " + figure.alias;
    // Tables are numbered from 1 in the order of the summary, as ++number raises the counter
    // before it is used.
    lines.push_back(FormatPhrase(phrases.VerifyTable,
                                 {table.base_name, list, ++number, LineExpression(phrases, table, figures)}));
  }
  if (!phrases.VerifyEnd.empty()) lines.push_back(FormatPhrase(phrases.VerifyEnd, {}));
  return lines;
}

LineList VerifyScript(const DataSummary& summary, const std::string& target, const std::filesystem::path& map_path) {
  SilentNotices silent;
  SqlMaps maps;
  LoadSqlMaps(map_path, "[" + target + "]", maps, silent);
  return VerifyScript(maps, target, summary);
}

// Lets a caller ask beforehand whether VerifyScript would refuse this section for want of phrases.
// The map file is loaded anew on each call.
bool SectionVerifies(const std::string& target, const std::filesystem::path& map_path) {
  SilentNotices silent;
  SqlMaps maps;
  LoadSqlMaps(map_path, "[" + target + "]", maps, silent);
  return HasVerifyPhrases(maps.SqlPhrases);
}

}  // namespace orvinel::sqlgen
