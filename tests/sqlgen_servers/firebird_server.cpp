#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/sqlgen_servers/sql_server.h"

namespace orvinel::testing {
namespace {

// Rows of a query start with this mark, so that isql's blank and heading lines are told apart.
constexpr const char* kRowMark = "ROW|";
// Characters of text (bytes of binary values) read back in one piece: at most 32000 bytes.
constexpr long kSlice = 8000;

// The catalog queries; each row starts with its kind letter.
constexpr const char* kColumns =
    "'C|' || TRIM(rf.RDB$RELATION_NAME) || '|' || TRIM(rf.RDB$FIELD_NAME) || '|' || f.RDB$FIELD_TYPE || '|' || "
    "COALESCE(f.RDB$FIELD_SUB_TYPE, 0) || '|' || COALESCE(f.RDB$FIELD_PRECISION, 0) || '|' || "
    "COALESCE(f.RDB$FIELD_SCALE, 0) || '|' || COALESCE(f.RDB$CHARACTER_LENGTH, 0) || '|' || "
    "COALESCE(f.RDB$CHARACTER_SET_ID, 0) || '|' || COALESCE(rf.RDB$NULL_FLAG, 0) || '|' || "
    "COALESCE(CAST(rf.RDB$DEFAULT_SOURCE AS VARCHAR(1000)), '') FROM RDB$RELATION_FIELDS rf "
    "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE JOIN RDB$RELATIONS r "
    "ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION";
constexpr const char* kPrimaryKeys =
    "'K|' || TRIM(c.RDB$RELATION_NAME) || '|' || TRIM(c.RDB$CONSTRAINT_TYPE) || '|' || TRIM(c.RDB$INDEX_NAME) || "
    "'|' || TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$INDEX_SEGMENTS s "
    "ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
    "ORDER BY c.RDB$RELATION_NAME, s.RDB$FIELD_POSITION";
constexpr const char* kForeignKeys =
    "'F|' || TRIM(c.RDB$RELATION_NAME) || '|' || TRIM(c.RDB$CONSTRAINT_NAME) || '|' || s.RDB$FIELD_POSITION || "
    "'|' || TRIM(s.RDB$FIELD_NAME) || '|' || TRIM(mi.RDB$RELATION_NAME) || '|' || TRIM(ms.RDB$FIELD_NAME) || "
    "'|' || TRIM(x.RDB$UPDATE_RULE) || '|' || TRIM(x.RDB$DELETE_RULE) FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$REF_CONSTRAINTS x "
    "ON x.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
    "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME JOIN RDB$INDICES mi "
    "ON mi.RDB$INDEX_NAME = i.RDB$FOREIGN_KEY JOIN RDB$INDEX_SEGMENTS ms ON ms.RDB$INDEX_NAME = mi.RDB$INDEX_NAME "
    "AND ms.RDB$FIELD_POSITION = s.RDB$FIELD_POSITION WHERE c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' "
    "ORDER BY c.RDB$RELATION_NAME, c.RDB$CONSTRAINT_NAME, s.RDB$FIELD_POSITION";
constexpr const char* kIndexes =
    "'I|' || TRIM(i.RDB$RELATION_NAME) || '|' || TRIM(i.RDB$INDEX_NAME) || '|' || s.RDB$FIELD_POSITION || '|' || "
    "TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
    "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY i.RDB$RELATION_NAME, i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION";
// Each index's kind; the expression of a computed one last, as it may hold "|".
constexpr const char* kIndexKinds =
    "'J|' || TRIM(i.RDB$RELATION_NAME) || '|' || TRIM(i.RDB$INDEX_NAME) || '|' || COALESCE(i.RDB$UNIQUE_FLAG, 0) || "
    "'|' || COALESCE(i.RDB$INDEX_TYPE, 0) || '|' || COALESCE(CAST(i.RDB$EXPRESSION_SOURCE AS VARCHAR(4000)), '') "
    "FROM RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0";
constexpr const char* kChecks =
    "'X|' || TRIM(RDB$RELATION_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = 'CHECK'";

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A computed key as the catalog keeps its source: "(LOWER("column"))" is that column without its
// letter case; anything else an expression.
std::string ComputedKeyPart(const std::string& source, bool descending) {
  const std::string prefix = "(LOWER(\"";
  const std::string suffix = "\"))";
  if (source.starts_with(prefix) && source.ends_with(suffix)) {
    const std::string name = source.substr(prefix.size(), source.size() - prefix.size() - suffix.size());
    if (name.find('"') == std::string::npos) return IndexKeyPart(name, true, descending);
  }
  return IndexKeyPart("(expression)", false, descending);
}

// The column type as the script declares it, from the catalog's type numbers.
std::string DeclaredType(const std::vector<std::string>& row) {
  const int type = std::stoi(row.at(2));
  const int sub_type = std::stoi(row.at(3));
  const int precision = std::stoi(row.at(4));
  const int scale = -std::stoi(row.at(5));
  const std::string length = row.at(6);
  const bool octets = row.at(7) == "1";
  if ((type == 7 || type == 8 || type == 16) && sub_type != 0) {
    return std::string(sub_type == 1 ? "NUMERIC(" : "DECIMAL(") + std::to_string(precision) + "," +
           std::to_string(scale) + ")";
  }
  switch (type) {
    case 7: return "SMALLINT";
    case 8: return "INTEGER";
    case 16: return "BIGINT";
    case 10: return "FLOAT";
    case 27: return "DOUBLE PRECISION";
    case 12: return "DATE";
    case 13: return "TIME";
    case 35: return "TIMESTAMP";
    case 23: return "BOOLEAN";
    case 14: return "CHAR(" + length + ")" + (octets ? " CHARACTER SET OCTETS" : "");
    case 37: return "VARCHAR(" + length + ")" + (octets ? " CHARACTER SET OCTETS" : "");
    case 261: return sub_type == 1 ? "BLOB SUB_TYPE TEXT" : "BLOB SUB_TYPE BINARY";
    default: return "type " + row.at(2);
  }
}

class FirebirdServer final : public SqlServer {
 public:
  std::string Section() const override { return "Firebird"; }

  std::string Unavailable() const override {
    return RunCommand("command -v isql-fb").status == 0 ? ""
                                                        : "isql-fb (Debian firebird3.0-utils and -server) is not installed";
  }

  CommandResult RunScript(const std::filesystem::path& script, const std::filesystem::path& work) override {
    m_work = work;
    m_database = work / "firebird.fdb";
    std::filesystem::remove(m_database);
    const CommandResult created =
        RunCommand("echo " + ShellWord("CREATE DATABASE '" + m_database.string() +
                                       "' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;") +
                   " | " + LockSetting() + "isql-fb -q");
    if (created.status != 0) return created;
    // A test database need not survive a crash: without a flush after every page the scripts load
    // in seconds instead of minutes (as PostgreSQL runs with fsync off).
    const CommandResult unflushed = RunCommand(LockSetting() + "gfix -write async -user SYSDBA " +
                                               ShellWord(m_database.string()));
    if (unflushed.status != 0) return unflushed;
    return RunCommand(Client() + " -bail -i " + ShellWord(script.string()));
  }

  Catalog ReadCatalog() override {
    Catalog catalog;
    const auto rows = Query({kColumns, kPrimaryKeys, kForeignKeys, kIndexes, kIndexKinds, kChecks});
    for (const auto& row : rows.at('C')) {
      // The default text may hold "|": it is everything after the tenth field.
      std::string default_text;
      for (std::size_t i = 9; i < row.size(); ++i) default_text += (i > 9 ? "|" : "") + row[i];
      catalog[row.at(0)].columns.push_back(
          {row.at(1), DeclaredType(row), row.at(8) == "1", CanonicalValue(Trimmed(default_text))});
    }
    for (const auto& row : rows.at('K')) {
      std::string& key = catalog[row.at(0)].primary_key;
      key += (key.empty() ? "" : "|") + row.at(3);
    }
    std::map<std::pair<std::string, std::string>, ForeignKeyFacts> keys;
    for (const auto& row : rows.at('F')) {
      ForeignKeyFacts& key = keys[{row.at(0), row.at(1)}];
      key.fields += (key.fields.empty() ? "" : "|") + row.at(3);
      key.master = row.at(4);
      key.master_fields += (key.master_fields.empty() ? "" : "|") + row.at(5);
      key.update_rule = row.at(6);
      key.delete_rule = row.at(7);
    }
    for (const auto& [id, key] : keys) catalog[id.first].foreign_keys.push_back(key);
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> columns;
    for (const auto& row : rows.at('I')) columns[{row.at(0), row.at(1)}].push_back(row.at(3));
    for (const auto& row : rows.at('J')) {
      std::string expression;
      for (std::size_t i = 4; i < row.size(); ++i) expression += (i > 4 ? "|" : "") + row[i];
      const bool descending = row.at(3) == "1";
      std::vector<std::string> parts;
      if (expression.empty()) {
        for (const auto& column : columns[{row.at(0), row.at(1)}]) parts.push_back(IndexKeyPart(column, false, descending));
      } else {
        parts.push_back(ComputedKeyPart(Trimmed(expression), descending));
      }
      catalog[row.at(0)].indexes[row.at(1)] = IndexText(row.at(2) == "1", parts);
    }
    for (const auto& row : rows.at('X')) {
      ++catalog[row.at(0)].checks;
    }
    return catalog;
  }

  std::string CatalogType(const std::string& declared) const override {
    std::string type = declared;
    for (const std::string part : {" GENERATED BY DEFAULT AS IDENTITY", " CHARACTER SET UTF8"}) {
      if (type.ends_with(part)) type.erase(type.size() - part.size());
    }
    return type;
  }

  std::string RestrictRule() const override { return "NO ACTION"; }
  // A computed index has one expression.
  std::size_t FoldedKeyColumns() const override { return 1; }
  // Firebird 3 names hold at most 31 bytes.
  std::size_t MaxNameLength() const override { return 31; }

  CommandResult RunMore(const std::filesystem::path& script) override {
    return RunCommand(Client() + " -bail -i " + ShellWord(script.string()));
  }
  std::vector<std::string> QueryColumn(const std::string& select) override { return Lines(select); }
  std::vector<ReadRow> ReadRows(const std::string& table, const std::vector<ReadColumn>& columns) override {
    // Three client runs per table: the plain values as text and the lengths of text and bytes;
    // the first slice of every text and bytes value; then any longer
    // slices. Rows in the order of their keys each time.
    const std::string from = " FROM " + Quoted(table);
    const std::string order = " ORDER BY RDB$DB_KEY";
    std::string select = "'R|'";
    for (const auto& column : columns) {
      const std::string name = Quoted(column.name);
      std::string value;
      switch (column.as) {
        case ReadBack::text:
        case ReadBack::bytes: value = "CHAR_LENGTH(" + name + ")"; break;
        case ReadBack::logical: value = "CASE WHEN " + name + " THEN '1' ELSE '0' END"; break;
        default: value = "CAST(" + name + " AS VARCHAR(64))";
      }
      select += " || CASE WHEN " + name + " IS NULL THEN 'N' ELSE 'V' || " + value + " END || '|'";
    }
    const auto answered = Query({select + from + order});
    std::vector<ReadRow> rows;
    for (const auto& cells : answered.at('R')) {
      rows.push_back(ReadCells(cells));
      rows.back().resize(columns.size());  // the cell after the last "|"
    }

    std::vector<std::size_t> hex_columns;
    std::vector<std::vector<long>> lengths;
    std::vector<long> longest;
    for (std::size_t index = 0; index < columns.size(); ++index) {
      if (columns[index].as != ReadBack::text && columns[index].as != ReadBack::bytes) continue;
      hex_columns.push_back(index);
      auto& column_lengths = lengths.emplace_back();
      long column_longest = 0;
      for (auto& row : rows) {
        column_lengths.push_back(row[index] ? std::stol(*row[index]) : -1);
        column_longest = std::max(column_longest, column_lengths.back());
        if (row[index]) row[index]->clear();
      }
      longest.push_back(column_longest);
    }
    // Each slice as long as the column's longest value needs, so that short columns print short lines.
    const auto slice_of = [&](std::size_t hex_index) { return std::max(1L, std::min(longest[hex_index], kSlice)); };
    const auto slice_text = [&](std::size_t hex_index, long start) {
      const long slice = slice_of(hex_index);
      return "CAST(SUBSTRING(" + Quoted(columns[hex_columns[hex_index]].name) + " FROM " + std::to_string(start + 1) +
             " FOR " + std::to_string(slice) + ") AS VARCHAR(" + std::to_string(slice * 4) + ") CHARACTER SET OCTETS)";
    };
    if (!hex_columns.empty() && !rows.empty()) {
      std::string first = "SELECT '" + std::string(kRowMark) + "'";
      for (std::size_t hex_index = 0; hex_index < hex_columns.size(); ++hex_index) {
        first += ", " + slice_text(hex_index, 0) + ", '|'";
      }
      std::size_t row = 0;
      for (const auto& line : RawLines(first + from + order)) {
        if (!line.starts_with(kRowMark) || row >= rows.size()) continue;
        // Blank-separated: each value's hex digits (none for an empty value, <null>), then "|".
        std::istringstream words(line.substr(std::string(kRowMark).size()));
        std::size_t hex_index = 0;
        for (std::string word; words >> word && hex_index < hex_columns.size();) {
          if (word == "|") {
            ++hex_index;
          } else if (word != "<null>" && rows[row][hex_columns[hex_index]]) {
            *rows[row][hex_columns[hex_index]] += word;
          }
        }
        ++row;
      }
    }
    // The further slices of a column in one client run, each row of each slice marked with its start.
    for (std::size_t hex_index = 0; hex_index < hex_columns.size(); ++hex_index) {
      const std::size_t index = hex_columns[hex_index];
      const std::string name = Quoted(columns[index].name);
      std::string slices;
      for (long start = slice_of(hex_index); start < longest[hex_index]; start += slice_of(hex_index)) {
        slices += "SELECT 'S|" + std::to_string(start) + "|', " + slice_text(hex_index, start) + from +
                  " WHERE CHAR_LENGTH(" + name + ") > " + std::to_string(start) + order + ";\n";
      }
      if (slices.empty()) continue;
      std::map<long, std::vector<std::string>> hex_by_start;
      for (const auto& line : RawLines(slices)) {
        if (!line.starts_with("S|")) continue;
        std::istringstream words(line);
        std::string mark;
        std::string hex;
        words >> mark >> hex;
        hex_by_start[std::stol(mark.substr(2))].push_back(hex);
      }
      for (const auto& [start, hex] : hex_by_start) {
        std::size_t next = 0;
        for (std::size_t row = 0; row < rows.size(); ++row) {
          if (lengths[hex_index][row] > start && next < hex.size()) *rows[row][index] += hex[next++];
        }
      }
    }
    return rows;
  }
  std::vector<std::string> ColumnBytes(const std::string& table, const std::string& column,
                                       const std::string& order_by) override {
    // The client shows OCTETS text as hex digits, and an empty text as no line at all: the lengths
    // tell NULL and empty values apart.
    const std::string from = " FROM " + Quoted(table);
    const std::string order = " ORDER BY " + Quoted(order_by);
    const auto lengths = Lines("SELECT COALESCE(CHAR_LENGTH(" + Quoted(column) + "), -1)" + from + order);
    std::vector<std::string> values;
    long longest = 0;
    for (const auto& length : lengths) {
      values.push_back(length == "-1" ? "NULL" : length == "0" ? "EMPTY" : "");
      longest = std::max(longest, std::stol(length));
    }
    // Long values in slices of what one VARCHAR holds, each slice to the rows that reach it.
    for (long start = 0; start < longest; start += kSlice) {
      const std::string slice = std::to_string(start + 1);
      const auto hex = Lines("SELECT CAST(SUBSTRING(" + Quoted(column) + " FROM " + slice + " FOR 8000) AS "
                             "VARCHAR(32000) CHARACTER SET OCTETS)" + from + " WHERE CHAR_LENGTH(" + Quoted(column) +
                             ") > " + std::to_string(start) + order);
      std::size_t next = 0;
      for (std::size_t row = 0; row < lengths.size(); ++row) {
        if (std::stol(lengths[row]) > start && next < hex.size()) values[row] += hex[next++];
      }
    }
    return values;
  }

 private:
  // The lines a query prints, without headings.
  std::vector<std::string> RawLines(const std::string& selects) const {
    const auto query_file = m_work / "query.sql";
    std::ofstream(query_file, std::ios::trunc) << "SET HEADING OFF;\n" << selects << (selects.ends_with("\n") ? "" : ";\n");
    const CommandResult result = RunCommand(Client() + " -i " + ShellWord(query_file.string()));
    if (result.status != 0) throw std::runtime_error("isql-fb query failed: " + result.output);
    return OutputLines(result.output);
  }

  // The non-empty lines a query prints, without headings, trailing blanks removed.
  std::vector<std::string> Lines(const std::string& select) const {
    const auto query_file = m_work / "query.sql";
    std::ofstream(query_file, std::ios::trunc) << "SET HEADING OFF;\n" << select << ";\n";
    const CommandResult result = RunCommand(Client() + " -i " + ShellWord(query_file.string()));
    if (result.status != 0) throw std::runtime_error("isql-fb query failed: " + result.output);
    std::vector<std::string> lines;
    for (const auto& line : OutputLines(result.output)) {
      std::string text = Trimmed(line);
      while (!text.empty() && text.front() == ' ') text.erase(text.begin());
      if (!text.empty()) lines.push_back(text);
    }
    return lines;
  }

  // The embedded engine's lock files go with the database, not into a shared /tmp/firebird that
  // another user may own.
  std::string LockSetting() const { return "FIREBIRD_LOCK=" + ShellWord((m_work / "firebird-lock").string()) + " "; }
  std::string Client() const { return LockSetting() + "isql-fb -q -user SYSDBA " + ShellWord(m_database.string()); }

  // Runs queries "SELECT 'ROW|' || 'K|' || <expression> FROM ..." in one client call; their rows by
  // the kind letter K, split at "|". Every kind asked for is in the result, rows or none.
  std::map<char, std::vector<std::vector<std::string>>> Query(const std::vector<std::string>& selects) const {
    const auto query_file = m_work / "catalog-query.sql";
    std::map<char, std::vector<std::vector<std::string>>> rows;
    {
      std::ofstream query(query_file, std::ios::trunc);
      query << "SET HEADING OFF;\n";
      for (const auto& select : selects) {
        query << "SELECT '" << kRowMark << "' || " << select << ";\n";
        rows[select.at(1)];
      }
    }
    const CommandResult result = RunCommand(Client() + " -i " + ShellWord(query_file.string()));
    if (result.status != 0) throw std::runtime_error("isql-fb query failed: " + result.output);
    for (const auto& line : OutputLines(result.output)) {
      if (!line.starts_with(kRowMark)) continue;
      auto fields = SplitAt(Trimmed(line.substr(std::string(kRowMark).size())), '|');
      const char kind = fields.front().empty() ? '?' : fields.front().front();
      fields.erase(fields.begin());
      rows[kind].push_back(fields);
    }
    return rows;
  }

  std::filesystem::path m_work;
  std::filesystem::path m_database;
};

}  // namespace

std::unique_ptr<SqlServer> MakeFirebirdServer() { return std::make_unique<FirebirdServer>(); }

}  // namespace orvinel::testing
