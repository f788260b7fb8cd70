/*
 * Drives a MariaDB server for the tests by composing command lines for the mariadb client and
 * running them. RunScript drops and creates the one test database and loads a script into it; the
 * other calls that run statements work on that database and need it to exist. Reads go through
 * Query, which splits the client's tab-separated lines into cells, and ReadCatalog puts the
 * answers of information_schema together in the common Catalog form that the tests compare.
 */
#include <algorithm>
#include <regex>

#include <map>

#include "tests/sqlgen_servers/sql_server.h"

namespace orvinel::testing {
namespace {

// RunScript drops this database by name, so test runs that share a server must not overlap.
constexpr const char* kDatabase = "orvinel_roundtrip";

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 text pass through
// unchanged.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// Integer types without their display width: int(11) is int.
std::string WithoutDisplayWidth(const std::string& type) {
  // Anchored at the start and limited to integer types: int(10) unsigned becomes int unsigned,
  // while varchar(10) and decimal(10,2) keep their numbers. Static, so the pattern is compiled
  // once.
  static const std::regex kWidth("^(tinyint|smallint|mediumint|int|bigint)\\(\\d+\\)");
  return std::regex_replace(type, kWidth, "$1");
}

// Removes the first occurrence only and leaves the text as it is when the part is absent.
void EraseText(std::string& text, const std::string& part) {
  const auto found = text.find(part);
  if (found != std::string::npos) text.erase(found, part.size());
}

class MariadbServer final : public SqlServer {
 public:
  MariadbServer() : m_socket(ServerSetting("ORVINEL_MARIADB_SOCKET")) {}

  std::string Section() const override { return "MariaDB/MySQL"; }
  // Its utf8mb4 columns compare as utf8mb4_general_ci; no expression indexes (MySQL has them).
  bool TextIgnoresCase() const override { return true; }
  bool IndexesExpressions() const override { return false; }

  std::string Unavailable() const override {
    return m_socket.empty() ? "no MariaDB server was started (scripts/servers.sh; Debian mariadb-server)" : "";
  }

  CommandResult RunScript(const std::filesystem::path& script, const std::filesystem::path&) override {
    // The client starts without a database here, since the test database may not exist yet.
    // Dropping it first makes the script run on an empty one whatever earlier tests left.
    const CommandResult created = RunCommand(Client("") + " -e " +
                                             ShellWord(std::string("DROP DATABASE IF EXISTS ") + kDatabase +
                                                       "; CREATE DATABASE " + kDatabase));
    if (created.status != 0) return created;
    // Reading statements from its input, the client stops at the first error and returns a failing
    // status, so a status of 0 means the whole script ran.
    return RunCommand(Client(kDatabase) + " < " + ShellWord(script.string()));
  }

  Catalog ReadCatalog() override {
    Catalog catalog;
    for (const auto& row : Query("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_DEFAULT "
                                 "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                 "ORDER BY TABLE_NAME, ORDINAL_POSITION")) {
      // The catalog writes a text default as a literal of the default mode, backslashes escaped.
      std::string default_value = row.at(4) == "NULL" ? "" : row.at(4);
      // Halves doubled backslashes. The search resumes one place on, past the backslash that was
      // kept, so four in a row become two and not one.
      for (auto at = default_value.find("\\\\"); at != std::string::npos; at = default_value.find("\\\\", at + 1)) {
        default_value.erase(at, 1);
      }
      catalog[row.at(0)].columns.push_back(
          {row.at(1), WithoutDisplayWidth(row.at(2)), row.at(3) == "NO", CanonicalValue(default_value)});
    }
    // The key's text columns compare as their collation does.
    std::map<std::pair<std::string, std::string>, std::pair<bool, std::vector<std::string>>> indexes;
    // One row comes per key column, in key order by SEQ_IN_INDEX, so the parts below can simply be
    // appended. The join brings in the column's collation, and coalesce gives columns without one
    // an empty text, which does not count as ignoring case.
    for (const auto& row : Query("SELECT s.TABLE_NAME, s.INDEX_NAME, s.NON_UNIQUE, s.COLUMN_NAME, s.COLLATION, "
                                 "coalesce(c.COLLATION_NAME, '') FROM information_schema.STATISTICS s "
                                 "JOIN information_schema.COLUMNS c ON c.TABLE_SCHEMA = s.TABLE_SCHEMA "
                                 "AND c.TABLE_NAME = s.TABLE_NAME AND c.COLUMN_NAME = s.COLUMN_NAME "
                                 "WHERE s.TABLE_SCHEMA = DATABASE() ORDER BY s.TABLE_NAME, s.INDEX_NAME, s.SEQ_IN_INDEX")) {
      // MariaDB gives every primary key this index name. Its columns go to primary_key, joined as
      // in "CustNo|OrderNo", and not among the indexes.
      if (row.at(1) == "PRIMARY") {
        std::string& key = catalog[row.at(0)].primary_key;
        key += (key.empty() ? "" : "|") + row.at(3);
        continue;
      }
      // Keyed by table and index together, because index names are unique only within their table.
      auto& [unique, parts] = indexes[{row.at(0), row.at(1)}];
      unique = row.at(2) == "0";
      // A collation ending in _ci marks the part as ignoring case, and D in the index's own
      // COLLATION column marks it as descending.
      parts.push_back(IndexKeyPart(row.at(3), row.at(5).ends_with("_ci"), row.at(4) == "D"));
    }
    for (const auto& [names, index] : indexes) {
      catalog[names.first].indexes[names.second] = IndexText(index.first, index.second);
    }
    // Rows are grouped by constraint, and both GROUP_CONCAT calls use the same order, so the first
    // field listed refers to the first master field and so on. Primary and unique keys are in this
    // view too; the test for a referenced table leaves them out.
    for (const auto& row :
         Query("SELECT k.TABLE_NAME, GROUP_CONCAT(k.COLUMN_NAME ORDER BY k.ORDINAL_POSITION SEPARATOR '|'), "
               "k.REFERENCED_TABLE_NAME, GROUP_CONCAT(k.REFERENCED_COLUMN_NAME ORDER BY k.ORDINAL_POSITION "
               "SEPARATOR '|'), r.UPDATE_RULE, r.DELETE_RULE FROM information_schema.KEY_COLUMN_USAGE k "
               "JOIN information_schema.REFERENTIAL_CONSTRAINTS r ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA "
               "AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME AND r.TABLE_NAME = k.TABLE_NAME "
               "WHERE k.TABLE_SCHEMA = DATABASE() AND k.REFERENCED_TABLE_NAME IS NOT NULL "
               "GROUP BY k.TABLE_NAME, k.CONSTRAINT_NAME, k.REFERENCED_TABLE_NAME, r.UPDATE_RULE, r.DELETE_RULE")) {
      catalog[row.at(0)].foreign_keys.push_back({row.at(1), row.at(2), row.at(3), row.at(4), row.at(5)});
    }
    for (const auto& row : Query("SELECT TABLE_NAME, COUNT(*) FROM information_schema.CHECK_CONSTRAINTS "
                                 "WHERE CONSTRAINT_SCHEMA = DATABASE() GROUP BY TABLE_NAME")) {
      catalog[row.at(0)].checks = std::stoi(row.at(1));
    }
    return catalog;
  }

  // Brings a declared type to the form ReadCatalog gives. "INT(11) NOT NULL AUTO_INCREMENT UNIQUE"
  // becomes "int", and BOOLEAN becomes tinyint, which is how MariaDB stores it. Lowering comes
  // first, as the texts erased are in small letters.
  std::string CatalogType(const std::string& declared) const override {
    std::string type = Lower(declared);
    EraseText(type, " not null auto_increment unique");
    EraseText(type, " character set utf8mb4");
    if (type == "boolean") type = "tinyint";
    return WithoutDisplayWidth(type);
  }

  CommandResult RunMore(const std::filesystem::path& script) override {
    return RunCommand(Client(kDatabase) + " < " + ShellWord(script.string()));
  }
  std::vector<std::string> QueryColumn(const std::string& select) override { return FirstColumn(Query(select)); }
  std::vector<ReadRow> ReadRows(const std::string& table, const std::vector<ReadColumn>& columns) override {
    std::string select;
    for (const auto& column : columns) {
      const std::string name = Quoted(column.name);
      std::string value;
      // Text and bytes travel as hex because the client prints values raw, and a tab or line break
      // inside one would split the row in the wrong place.
      switch (column.as) {
        case ReadBack::text:
        case ReadBack::bytes: value = "HEX(" + name + ")"; break;
        case ReadBack::logical: value = "IF(" + name + ", '1', '0')"; break;
        default: value = "CAST(" + name + " AS CHAR)";
      }
      // A leading N or V tells NULL from a value, so an empty text arrives as "V" and is not
      // mistaken for NULL.
      select += std::string(select.empty() ? "" : ", ") + "IF(" + name + " IS NULL, 'N', CONCAT('V', " + value + "))";
    }
    std::vector<ReadRow> rows;
    for (const auto& cells : Query("SELECT " + select + " FROM " + Quoted(table))) rows.push_back(ReadCells(cells));
    return rows;
  }
  std::vector<std::string> ColumnBytes(const std::string& table, const std::string& column,
                                       const std::string& order_by) override {
    std::vector<std::string> values;
    // Empty values need a word of their own: their hex would be a blank line, which Query drops,
    // and the rows after it would move up by one.
    for (const auto& row : Query("SELECT CASE WHEN " + Quoted(column) + " IS NULL THEN 'NULL' WHEN LENGTH(" + Quoted(column) + ") = 0 THEN 'EMPTY' ELSE HEX(" +
                                 Quoted(column) + ") END FROM " + Quoted(table) + " ORDER BY " + Quoted(order_by))) {
      values.push_back(row.at(0));
    }
    return values;
  }
  // The backticks let reserved words serve as names, such as the tests' table keys.
  std::string Quoted(const std::string& name) const override { return "`" + name + "`"; }

 private:
  // --no-defaults has to be the first option, and it keeps the machine's own client settings out.
  // The other switches give plain tab-separated rows without a heading or escapes, the form Query
  // splits.
  std::string Client(const std::string& database) const {
    return "mariadb --no-defaults --batch --skip-column-names --raw --socket=" + ShellWord(m_socket) + " -u root" +
           (database.empty() ? "" : " " + ShellWord(database));
  }

  std::vector<std::vector<std::string>> Query(const std::string& sql) const {
    const CommandResult result = RunCommand(Client(kDatabase) + " -e " + ShellWord(sql));
    // Throwing keeps a failed query from looking like one that found no rows.
    if (result.status != 0) throw std::runtime_error("mariadb query failed: " + result.output);
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : OutputLines(result.output)) {
      if (!line.empty()) rows.push_back(SplitAt(line, '\t'));
    }
    return rows;
  }

  std::string m_socket;
};

}  // namespace

std::unique_ptr<SqlServer> MakeMariadbServer() { return std::make_unique<MariadbServer>(); }

}  // namespace orvinel::testing
