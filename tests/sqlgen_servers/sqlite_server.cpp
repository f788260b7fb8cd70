#include <map>

#include "tests/sqlgen_servers/sql_server.h"

namespace orvinel::testing {
namespace {

constexpr char kSeparator = '\x1f';

class SqliteServer final : public SqlServer {
 public:
  std::string Section() const override { return "SQLite"; }

  std::string Unavailable() const override {
    return RunCommand("sqlite3 -version").status == 0 ? "" : "sqlite3 (Debian sqlite3) is not installed";
  }

  CommandResult RunScript(const std::filesystem::path& script, const std::filesystem::path& work) override {
    m_database = work / "sqlite.db";
    std::filesystem::remove(m_database);
    return RunCommand("sqlite3 -bail " + ShellWord(m_database.string()) + " < " + ShellWord(script.string()));
  }

  Catalog ReadCatalog() override {
    Catalog catalog;
    for (const auto& row : Query("SELECT m.name, p.name, p.type, p.\"notnull\", coalesce(p.dflt_value, ''), p.pk "
                                 "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' "
                                 "ORDER BY m.name, p.cid")) {
      TableFacts& table = catalog[row.at(0)];
      table.columns.push_back({row.at(1), row.at(2), row.at(3) == "1", CanonicalValue(row.at(4))});
    }
    for (const auto& row : Query("SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                                 "WHERE m.type = 'table' AND p.pk > 0 ORDER BY m.name, p.pk")) {
      std::string& key = catalog[row.at(0)].primary_key;
      key += (key.empty() ? "" : "|") + row.at(1);
    }
    std::map<std::pair<std::string, std::string>, ForeignKeyFacts> keys;
    for (const auto& row : Query("SELECT m.name, f.id, f.\"table\", f.\"from\", f.\"to\", f.on_update, f.on_delete "
                                 "FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table' "
                                 "ORDER BY m.name, f.id, f.seq")) {
      ForeignKeyFacts& key = keys[{row.at(0), row.at(1)}];
      key.fields += (key.fields.empty() ? "" : "|") + row.at(3);
      key.master = row.at(2);
      key.master_fields += (key.master_fields.empty() ? "" : "|") + row.at(4);
      key.update_rule = row.at(5);
      key.delete_rule = row.at(6);
    }
    for (const auto& [id, key] : keys) catalog[id.first].foreign_keys.push_back(key);
    std::map<std::pair<std::string, std::string>, std::pair<bool, std::vector<std::string>>> indexes;
    for (const auto& row : Query("SELECT m.name, l.name, l.\"unique\", x.cid, coalesce(x.name, ''), x.\"desc\", x.coll "
                                 "FROM sqlite_master m, pragma_index_list(m.name) l, pragma_index_xinfo(l.name) x "
                                 "WHERE m.type = 'table' AND l.origin = 'c' AND x.key = 1 "
                                 "ORDER BY m.name, l.name, x.seqno")) {
      auto& [unique, parts] = indexes[{row.at(0), row.at(1)}];
      unique = row.at(2) == "1";
      const bool expression = row.at(3) == "-2";
      parts.push_back(IndexKeyPart(expression ? "(expression)" : row.at(4), row.at(6) == "NOCASE", row.at(5) == "1"));
    }
    for (const auto& [names, index] : indexes) {
      catalog[names.first].indexes[names.second] = IndexText(index.first, index.second);
    }
    for (const auto& row : Query("SELECT name, (length(sql) - length(replace(sql, 'CHECK (', ''))) / 7 "
                                 "FROM sqlite_master WHERE type = 'table'")) {
      catalog[row.at(0)].checks = std::stoi(row.at(1));
    }
    return catalog;
  }

  std::string CatalogType(const std::string& declared) const override { return declared; }
  bool KeyColumnsNotNull() const override { return false; }

  CommandResult RunMore(const std::filesystem::path& script) override {
    return RunCommand("sqlite3 -bail " + ShellWord(m_database.string()) + " < " + ShellWord(script.string()));
  }
  std::vector<std::string> QueryColumn(const std::string& select) override { return FirstColumn(Query(select)); }
  std::vector<ReadRow> ReadRows(const std::string& table, const std::vector<ReadColumn>& columns) override {
    std::string select;
    for (const auto& column : columns) {
      const std::string name = Quoted(column.name);
      std::string value;
      switch (column.as) {
        case ReadBack::text:
        case ReadBack::bytes: value = "hex(" + name + ")"; break;
        case ReadBack::logical: value = "CASE WHEN " + name + " THEN '1' ELSE '0' END"; break;
        // 17 digits need the alternate form: plain %g stops at 16.
        case ReadBack::number: value = "printf('%!.17g', " + name + ")"; break;
        // A NUMERIC column keeps a decimal as an integer, a double (15 digits) or text.
        case ReadBack::decimal:
          value = "CASE typeof(" + name + ") WHEN 'real' THEN printf('%.15g', " + name + ") ELSE CAST(" + name +
                  " AS TEXT) END";
          break;
        default: value = "CAST(" + name + " AS TEXT)";
      }
      select += std::string(select.empty() ? "" : ", ") + "CASE WHEN " + name + " IS NULL THEN 'N' ELSE 'V' || " +
                value + " END";
    }
    std::vector<ReadRow> rows;
    for (const auto& cells : Query("SELECT " + select + " FROM " + Quoted(table))) rows.push_back(ReadCells(cells));
    return rows;
  }
  std::vector<std::string> ColumnBytes(const std::string& table, const std::string& column,
                                       const std::string& order_by) override {
    std::vector<std::string> values;
    for (const auto& row : Query("SELECT CASE WHEN " + Quoted(column) + " IS NULL THEN 'NULL' WHEN length(" + Quoted(column) + ") = 0 THEN 'EMPTY' ELSE hex(" +
                                 Quoted(column) + ") END FROM " + Quoted(table) + " ORDER BY " + Quoted(order_by))) {
      values.push_back(row.at(0));
    }
    return values;
  }

 private:
  std::vector<std::vector<std::string>> Query(const std::string& sql) const {
    const CommandResult result = RunCommand("sqlite3 -batch -noheader -separator " +
                                            ShellWord(std::string(1, kSeparator)) + " " +
                                            ShellWord(m_database.string()) + " " + ShellWord(sql));
    std::vector<std::vector<std::string>> rows;
    if (result.status != 0) throw std::runtime_error("sqlite3 query failed: " + result.output);
    for (const auto& line : OutputLines(result.output)) rows.push_back(SplitAt(line, kSeparator));
    return rows;
  }

  std::filesystem::path m_database;
};

}  // namespace

std::unique_ptr<SqlServer> MakeSqliteServer() { return std::make_unique<SqliteServer>(); }

}  // namespace orvinel::testing
