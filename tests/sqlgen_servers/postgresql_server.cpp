/*
 * Runs SQL scripts on a PostgreSQL server through the psql command line and reads the resulting
 * schema and rows back as text. Each call starts its own psql process, so nothing but the database
 * on the server carries over from one call to the next. RunScript has to come first, because it
 * makes the database that RunMore and the reading methods connect to. The reading methods build a
 * SELECT, pass it to Query, and turn the split cells into the shared structures. The free
 * functions bring PostgreSQL's spelling of names, index keys and types into the form those
 * structures use.
 */
#include <algorithm>
#include <map>
#include <optional>

#include "tests/sqlgen_servers/sql_server.h"

namespace orvinel::testing {
namespace {

// psql's default separator, '|', would not do: ReadCatalog joins the columns of a key with it, and
// "a|b" would fall into two cells.
constexpr char kSeparator = '\x1f';
constexpr const char* kDatabase = "orvinel_roundtrip";
// Keeps a query on "c", a table, to the tables the script made.
const std::string kPublic = "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public'";

// Changes ASCII letters only, so the result does not depend on the locale and UTF-8 bytes pass
// through untouched.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

void ReplacePrefix(std::string& text, const std::string& prefix, const std::string& replacement) {
  if (text.starts_with(prefix)) text = replacement + text.substr(prefix.size());
}

// A quoted name without its quotes; nothing when the text is not one name.
std::optional<std::string> Unquoted(const std::string& text) {
  // PostgreSQL leaves quotes off a name of lower-case letters, digits and underscores, so such
  // text is taken as it stands. Other unquoted text, such as a function call, is an expression and
  // gives nothing.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    return plain ? std::optional<std::string>(text) : std::nullopt;
  }
  std::string name;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    // A quote inside a name is written twice: "a""b" gives a"b. A single one ends the name early,
    // so "a" || "b" is an expression although it begins and ends with a quote.
    if (text[i] == '"' && text[i + 1] != '"') return std::nullopt;
    name += text[i];
    if (text[i] == '"') ++i;
  }
  return name;
}

// A key part as pg_get_indexdef writes it: a column, lower(column) with its cast to text, or
// another expression.
std::string KeyPart(std::string text, bool descending) {
  bool nocase = false;
  if (text.starts_with("lower(") && text.ends_with(")")) {
    // Worked through for lower((name)::text): the 6 characters of "lower(" and the last ")" go,
    // leaving (name)::text; the cast's 6 characters go, then the parentheses, leaving name.
    text = text.substr(6, text.size() - 7);
    if (text.ends_with("::text")) text.erase(text.size() - 6);
    if (text.starts_with("(") && text.ends_with(")")) text = text.substr(1, text.size() - 2);
    nocase = true;
  }
  const auto name = Unquoted(text);
  // The nocase mark is kept only when a column name was found; lower() around anything else is
  // reported as a plain expression.
  return IndexKeyPart(name ? *name : "(expression)", nocase && name, descending);
}

class PostgresqlServer final : public SqlServer {
 public:
  PostgresqlServer() : m_socket_directory(ServerSetting("ORVINEL_PG_SOCKET_DIR")) {}

  std::string Section() const override { return "PostgreSQL"; }

  // An empty string means the tests can run; any other text is the reason to skip them.
  std::string Unavailable() const override {
    return m_socket_directory.empty() ? "no PostgreSQL server was started (scripts/servers.sh; Debian postgresql)" : "";
  }

  CommandResult RunScript(const std::filesystem::path& script, const std::filesystem::path&) override {
    // Connects to "postgres" because a database cannot be dropped from a connection to itself. The
    // two statements need a -c each: psql sends one -c string as a single transaction, and neither
    // statement may run inside one.
    const CommandResult created = RunCommand(Client("postgres") + " -c " + ShellWord(std::string("DROP DATABASE IF EXISTS ") + kDatabase) +
                                             " -c " + ShellWord(std::string("CREATE DATABASE ") + kDatabase));
    if (created.status != 0) return created;
    // Without ON_ERROR_STOP psql carries on after a failed statement and still exits with 0, so a
    // broken script would look loaded.
    return RunCommand(Client(kDatabase) + " -v ON_ERROR_STOP=1 -f " + ShellWord(script.string()));
  }

  Catalog ReadCatalog() override {
    Catalog catalog;
    // System columns have numbers below 1 and dropped columns stay in pg_attribute, so both are
    // filtered out. The LEFT JOIN keeps columns that have no default; theirs reads as an empty
    // string.
    for (const auto& row : Query("SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                                 "coalesce(pg_get_expr(d.adbin, d.adrelid), '') FROM pg_attribute a "
                                 "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                 "WHERE n.nspname = 'public' AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
                                 "ORDER BY c.relname, a.attnum")) {
      catalog[row.at(0)].columns.push_back({row.at(1), row.at(2), row.at(3) == "t", CanonicalValue(row.at(4))});
    }
    // Constraints hold column numbers in key order, which need not be table order: the ordinality
    // keeps it, so {3,1} lists the third column's name before the first's.
    const std::string columns_of =
        "array_to_string(array(SELECT a.attname FROM unnest(%s) WITH ORDINALITY k(n, o) JOIN pg_attribute a "
        "ON a.attrelid = %s AND a.attnum = k.n ORDER BY k.o), '|')";
    const auto columns = [&](const std::string& numbers, const std::string& relation) {
      // Works on a copy, since each replacement uses up a placeholder: the first is the array of
      // numbers, the second the relation they belong to.
      std::string text = columns_of;
      text.replace(text.find("%s"), 2, numbers);
      text.replace(text.find("%s"), 2, relation);
      return text;
    };
    for (const auto& row : Query("SELECT c.relname, " + columns("x.conkey", "x.conrelid") +
                                 " FROM pg_constraint x JOIN pg_class c ON c.oid = x.conrelid " + kPublic + " AND x.contype = 'p'")) {
      catalog[row.at(0)].primary_key = row.at(1);
    }
    // Both column lists keep constraint order, so the nth name on one side refers to the nth on
    // the other. An action without a CASE branch comes back as its catalog letter, for instance n
    // for SET NULL.
    for (const auto& row : Query("SELECT c.relname, " + columns("x.conkey", "x.conrelid") + ", m.relname, " +
                                 columns("x.confkey", "x.confrelid") +
                                 ", CASE x.confupdtype WHEN 'c' THEN 'CASCADE' WHEN 'r' THEN 'RESTRICT' "
                                 "WHEN 'a' THEN 'NO ACTION' ELSE x.confupdtype::text END, "
                                 "CASE x.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'r' THEN 'RESTRICT' "
                                 "WHEN 'a' THEN 'NO ACTION' ELSE x.confdeltype::text END FROM pg_constraint x "
                                 "JOIN pg_class c ON c.oid = x.conrelid JOIN pg_class m ON m.oid = x.confrelid " + kPublic +
                                 " AND x.contype = 'f'")) {
      catalog[row.at(0)].foreign_keys.push_back({row.at(1), row.at(2), row.at(3), row.at(4), row.at(5)});
    }
    for (const auto& row : Query("SELECT c.relname, count(*) FROM pg_constraint x JOIN pg_class c ON c.oid = x.conrelid " + kPublic +
                                 " AND x.contype = 'c' GROUP BY c.relname")) {
      catalog[row.at(0)].checks = std::stoi(row.at(1));
    }
    // Each key part as the server writes it back, with its direction.
    std::map<std::pair<std::string, std::string>, std::pair<bool, std::vector<std::string>>> indexes;
    // One row for each key part, in key order, so that parts can simply be appended. indoption
    // counts from 0 while k.n counts from 1, and its lowest bit means descending. Primary keys are
    // left out because they were read above.
    for (const auto& row : Query("SELECT t.relname, i.relname, x.indisunique, pg_get_indexdef(x.indexrelid, k.n, true), "
                                 "x.indoption[k.n - 1] & 1 FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                                 "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                                 "CROSS JOIN LATERAL generate_series(1, x.indnatts) k(n) "
                                 "WHERE n.nspname = 'public' AND NOT x.indisprimary ORDER BY t.relname, i.relname, k.n")) {
      auto& [unique, parts] = indexes[{row.at(0), row.at(1)}];
      unique = row.at(2) == "t";
      parts.push_back(KeyPart(row.at(3), row.at(4) == "1"));
    }
    for (const auto& [names, index] : indexes) {
      catalog[names.first].indexes[names.second] = IndexText(index.first, index.second);
    }
    return catalog;
  }

  // Turns a declared type into the spelling format_type gives in ReadCatalog: VARCHAR(30) becomes
  // character varying(30), and INTEGER GENERATED BY DEFAULT AS IDENTITY becomes integer. Lowering
  // comes first because the comparisons below are in lower case.
  std::string CatalogType(const std::string& declared) const override {
    std::string type = Lower(declared);
    ReplacePrefix(type, "varchar(", "character varying(");
    ReplacePrefix(type, "char(", "character(");
    // 33 is the length of the suffix with its leading blank.
    if (type.ends_with(" generated by default as identity")) type.erase(type.size() - 33);
    if (type.starts_with("timestamp") || type.starts_with("time")) type += " without time zone";
    return type;
  }

  // Unlike RunScript this keeps the database, so a data script finds the tables made before it.
  CommandResult RunMore(const std::filesystem::path& script) override {
    return RunCommand(Client(kDatabase) + " -v ON_ERROR_STOP=1 -f " + ShellWord(script.string()));
  }
  std::vector<std::string> QueryColumn(const std::string& select) override { return FirstColumn(Query(select)); }
  // Text and bytes travel as hex, since a line break or separator in a value would break up
  // Query's rows. There is no ORDER BY, so callers must not rely on row order.
  std::vector<ReadRow> ReadRows(const std::string& table, const std::vector<ReadColumn>& columns) override {
    std::string select;
    for (const auto& column : columns) {
      const std::string name = Quoted(column.name);
      std::string value;
      switch (column.as) {
        case ReadBack::text: value = "upper(encode(convert_to(" + name + "::text, 'UTF8'), 'hex'))"; break;
        case ReadBack::bytes: value = "upper(encode(" + name + ", 'hex'))"; break;
        case ReadBack::logical: value = "CASE WHEN " + name + " THEN '1' ELSE '0' END"; break;
        // Doubles print as the shortest text that reads back the same; dates in ISO form.
        default: value = name + "::text";
      }
      // The leading N or V tells NULL from an empty value: NULL gives "N", an empty text "V", and
      // the text "Az" gives "V417A". The NULL test must stay outermost, or a NULL logical would
      // read as 0.
      select += std::string(select.empty() ? "" : ", ") + "CASE WHEN " + name + " IS NULL THEN 'N' ELSE 'V' || " +
                value + " END";
    }
    std::vector<ReadRow> rows;
    for (const auto& cells : Query("SELECT " + select + " FROM " + Quoted(table))) rows.push_back(ReadCells(cells));
    return rows;
  }
  // Both branches of the CASE must have type bytea whatever the column's type is, which is why a
  // bytea column goes through text and back.
  std::vector<std::string> ColumnBytes(const std::string& table, const std::string& column,
                                       const std::string& order_by) override {
    // Text as its UTF-8 bytes, bytea as it is.
    const std::string bytes = "CASE WHEN pg_typeof(" + Quoted(column) + ") = 'bytea'::regtype THEN " + Quoted(column) +
                              "::text::bytea ELSE convert_to(" + Quoted(column) + "::text, 'UTF8') END";
    std::vector<std::string> values;
    // NULL and EMPTY are spelled out because an empty value would print as a blank line, which
    // Query drops. Neither word can be mistaken for hex digits.
    for (const auto& row : Query("SELECT CASE WHEN " + Quoted(column) + " IS NULL THEN 'NULL' WHEN octet_length(" + Quoted(column) + ") = 0 THEN 'EMPTY' ELSE upper(encode(" +
                                 bytes + ", 'hex')) END FROM " + Quoted(table) + " ORDER BY " + Quoted(order_by))) {
      values.push_back(row.at(0));
    }
    return values;
  }

 private:
  // -X skips the user's psqlrc, which could change the output format, and -q leaves out
  // informational messages. A directory given to -h selects the Unix socket in it.
  std::string Client(const std::string& database) const {
    return "psql -X -q -h " + ShellWord(m_socket_directory) + " -U postgres -d " + ShellWord(database);
  }

  // Unaligned, tuples-only output puts one row on a line without headings or padding. A select
  // whose only column can be empty loses those rows here, and a line break in a value splits its
  // row.
  std::vector<std::vector<std::string>> Query(const std::string& sql) const {
    const CommandResult result = RunCommand(Client(kDatabase) + " -A -t -F " + ShellWord(std::string(1, kSeparator)) +
                                            " -c " + ShellWord(sql));
    // Throws instead of returning no rows, which a caller would take for an empty table or
    // catalog.
    if (result.status != 0) throw std::runtime_error("psql query failed: " + result.output);
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : OutputLines(result.output)) {
      if (!line.empty()) rows.push_back(SplitAt(line, kSeparator));
    }
    return rows;
  }

  // Empty when the setting names no server; Unavailable reports that, and callers check it before
  // running anything.
  std::string m_socket_directory;
};

}  // namespace

std::unique_ptr<SqlServer> MakePostgresqlServer() { return std::make_unique<PostgresqlServer>(); }

}  // namespace orvinel::testing
