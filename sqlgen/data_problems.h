#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_list.h"
#include "engine/record_reader.h"
#include "sqlgen/bad_values.h"
#include "sqlgen/sql_phrases.h"
#include "sqlgen/table_figures.h"

namespace orvinel::sqlgen {

// How many values a message lists; the rest are counted.
constexpr std::size_t kMaxReportedProblems = 20;

// Why a value was set aside, as the summary counts them.
enum class ProblemKind : std::uint8_t {
  text_too_long,
  date_out_of_range,
  too_many_digits,
  double_out_of_range,
  nul_in_text,
  not_finite,
  unreadable,
  missing_file,
};
std::string_view ProblemKindName(ProblemKind kind);

// What one table's rows came to.
struct TableSummary {
  std::string table;
  std::uint64_t rows_read = 0;
  std::uint64_t rows_written = 0;
  std::uint64_t rows_set_aside = 0;
  std::uint64_t values_nulled = 0;
  std::map<std::string, std::uint64_t> reasons;  // by ProblemKindName
  std::string base_name;               // the name its statements use
  std::vector<ColumnFigures> columns;  // what the values written came to, column by column
};

// What a data script run came to, one entry a table in script order.
struct DataSummary {
  std::vector<TableSummary> tables;
  std::string reject_file;  // empty when nothing was set aside
  // Whether some row or value did not go in as it was read.
  bool AnySetAside() const;
};

// One line a table: "Table T: R rows read, W written, S set aside, N values written as NULL" and the
// reasons counted.
std::vector<std::string> SummaryLines(const DataSummary& summary);
// The summary as JSON (the schema is in the README), one table a line.
LineList SummaryJson(const DataSummary& summary);

// The values of a data script that do not go in as they were read, row by row: with `stop` they
// are listed to stop the script at its end; otherwise each row or value set aside goes to the
// reject lines (table, record, field, reason, stored bytes in hex, the row's values in canonical
// text), handed to `rejects` as they come.
class DataProblems {
 public:
  DataProblems(BadValues policy, std::string server, std::function<void(std::string_view)> rejects);

  BadValues Policy() const { return m_policy; }
  // The table whose rows follow, with its own policy where it has one.
  void StartTable(const std::string& table_name, std::optional<BadValues> policy = std::nullopt);
  // A problem of the current row's value of `field_name`; `stored` are its bytes as read.
  void Add(const std::string& field_name, ProblemKind kind, const std::string& reason, std::string_view stored);
  bool RowHasProblems() const { return !m_row.empty(); }
  // The canonical text of value `index` of the current row when `values` leave it out (a long
  // value read in pieces), else nullopt.
  using LeftOutText = std::function<std::optional<std::string>(std::size_t index)>;
  // Settles the current row's problems; returns whether the row is written (its bad values as NULL).
  bool FinishRow(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                 const LeftOutText& left_out = {});
  // A memo or blob file of the table is not there: the field's values are written as NULL, the
  // first time said once for the table; each value is counted.
  void MissingFile(const std::string& field_name, const std::string& reason);
  // A row of the current table read, and whether it was written.
  void CountRow(bool written);

  // Raises EDataError listing the values that stop the script, if any.
  void RaiseIfAny() const;
  const DataSummary& Summary() const { return m_summary; }
  DataSummary& Summary() { return m_summary; }
  bool AnyRejects() const { return m_reject_lines > 0; }

 private:
  struct Pending {
    std::string field_name;
    ProblemKind kind;
    std::string reason;
    std::string stored_hex;
  };
  // `values`: the row's values as RowText gives them, or none.
  void Reject(std::uint64_t record, const std::string& fields, const std::string& reasons, const std::string& hex,
              const std::string* values);
  // The row's values in canonical text, TAB before each, into m_values.
  void RowText(const std::vector<engine::FieldValue>& values, const LeftOutText& left_out);
  TableSummary& Current() { return m_summary.tables.back(); }

  BadValues m_run_policy;
  BadValues m_policy;  // the current table's
  std::string m_server;
  std::function<void(std::string_view)> m_rejects;
  std::uint64_t m_reject_lines = 0;
  std::vector<Pending> m_row;
  std::vector<std::string> m_missing_fields;  // of the current table
  std::vector<std::string> m_stops;
  std::size_t m_stop_count = 0;
  DataSummary m_summary;
  std::string m_line;
  std::string m_values;  // the current row's, for its reject lines
};

}  // namespace orvinel::sqlgen
