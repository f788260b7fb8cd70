#pragma once

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sqlgen_servers/catalog.h"
#include "tests/sqlgen_servers/command.h"

namespace orvinel::testing {

// How the values of a column are read back: `text` and `bytes` as upper-case hex digits of their
// bytes (text as UTF-8), the others as the server's own text of the value, a logical as 1 or 0.
enum class ReadBack { text, bytes, integer, logical, number, decimal, date, time, timestamp };

struct ReadColumn {
  std::string name;  // unquoted
  ReadBack as = ReadBack::text;
};

// A row read back; a cell without a value is NULL.
using ReadRow = std::vector<std::optional<std::string>>;

// A real server with its own client: runs a script on a fresh database and reads its catalog.
class SqlServer {
 public:
  virtual ~SqlServer() = default;
  // The section of the map file the script is written for.
  virtual std::string Section() const = 0;
  // Why the server cannot be used on this machine; empty when it can.
  virtual std::string Unavailable() const = 0;
  // Runs the script with the client, stopping at the first error, on a new database in `work`.
  virtual CommandResult RunScript(const std::filesystem::path& script, const std::filesystem::path& work) = 0;
  virtual Catalog ReadCatalog() = 0;
  // Runs one more script on the database the last RunScript made, stopping at the first error.
  virtual CommandResult RunMore(const std::filesystem::path& script) = 0;
  // The rows of a query with one column of numbers or plain text, as the client prints them.
  virtual std::vector<std::string> QueryColumn(const std::string& select) = 0;
  // The bytes of a text or binary column, one row after the other in the order of `order_by`, as
  // upper-case hex digits; "NULL" for NULL, "EMPTY" for no bytes. Names are given unquoted.
  virtual std::vector<std::string> ColumnBytes(const std::string& table, const std::string& column,
                                               const std::string& order_by) = 0;
  // Every row of a table, in the server's order, one cell per column.
  virtual std::vector<ReadRow> ReadRows(const std::string& table, const std::vector<ReadColumn>& columns) = 0;
  // How the server quotes a name.
  virtual std::string Quoted(const std::string& name) const { return "\"" + name + "\""; }
  // How the catalog shows a column declared with this type text.
  virtual std::string CatalogType(const std::string& declared) const = 0;
  // How the catalog shows the update rule the script writes for a restricting constraint.
  virtual std::string RestrictRule() const { return "RESTRICT"; }
  // The longest name the server takes (tables, columns, indexes).
  virtual std::size_t MaxNameLength() const { return 63; }
  // Whether the catalog shows primary-key and identity columns as NOT NULL.
  virtual bool KeyColumnsNotNull() const { return true; }
  // Whether text columns compare without letter case, whatever an index says.
  virtual bool TextIgnoresCase() const { return false; }
  // Whether the server indexes expressions (a key expression, a column folded to one case).
  virtual bool IndexesExpressions() const { return true; }
  // The most columns of one index whose letter case the server folds.
  virtual std::size_t FoldedKeyColumns() const { return std::numeric_limits<std::size_t>::max(); }
};

// The first cell of each row, as QueryColumn answers.
inline std::vector<std::string> FirstColumn(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> values;
  for (const auto& row : rows) values.push_back(row.at(0));
  return values;
}

// Bytes as the read-back queries give them: upper-case hex digits.
inline std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// A row of cells as the read-back queries write them: "N" for NULL, "V" and the value otherwise.
ReadRow ReadCells(const std::vector<std::string>& cells);

// The servers that scripts/servers.sh started write their sockets to this file's directory.
std::string ServerSetting(const std::string& name);

std::unique_ptr<SqlServer> MakeSqliteServer();
std::unique_ptr<SqlServer> MakePostgresqlServer();
std::unique_ptr<SqlServer> MakeMariadbServer();
std::unique_ptr<SqlServer> MakeFirebirdServer();

}  // namespace orvinel::testing
