/*
 * Keeps account of values that cannot go in as they were read, and words the result as reject
 * lines, summary lines, JSON or an error. StartTable opens a table's entry, which the counting
 * methods then work on, so it has to come first. For each row, Add gathers problems, FinishRow
 * settles them by the table's policy and CountRow counts the row. Values that stop the script are
 * only listed along the way; RaiseIfAny turns them into one error at the end.
 */
#include "sqlgen/data_problems.h"

#include <charconv>
#include <cstdio>
#include <optional>

#include "common/ascii_text.h"
#include "engine/record_reader.h"
#include "sqlgen/data_error.h"

namespace orvinel::sqlgen {
namespace {

// The last heading stands for as many cells as the row has values.
constexpr std::string_view kRejectHeader = "table\trecord\tfield\treason\tstored bytes (hex)\tvalues of the row\r\n";

// Wraps the text as a field value, so that names and reasons in a reject line are written by the
// same rules as the row's values.
std::string Escaped(std::string_view text) {
  engine::FieldValue value;
  value.kind = engine::FieldValue::Kind::text;
  value.text.assign(text);
  return engine::CanonicalValue(value);
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string Joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

void AppendJsonNumber(std::string& out, const std::optional<double>& number) {
  if (!number) {
    out += "null";
    return;
  }
  char digits[32];
  // Gives the shortest digits that read back as the same double, with a point in any locale; 32
  // bytes are enough for the longest of them.
  const auto result = std::to_chars(digits, digits + sizeof digits, *number);
  out.append(digits, result.ptr);
}

void AppendColumnFigures(std::string& out, const std::vector<ColumnFigures>& columns) {
  out += ", \"columns\": [";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnFigures& column = columns[i];
    out += i == 0 ? "{\"column\": " : ", {\"column\": ";
    AppendJsonString(out, column.name);
    out += ", \"kind\": \"" + std::string(FigureKindName(column.kind)) + "\", \"values\": " +
           std::to_string(column.values);
    if (column.kind == FigureKind::number) {
      out += ", \"least\": ";
      AppendJsonNumber(out, column.least);
      out += ", \"greatest\": ";
      AppendJsonNumber(out, column.greatest);
    } else {
      out += ", \"digest\": " + (column.digest ? std::to_string(*column.digest) : std::string("null"));
    }
    out += '}';
  }
  out += ']';
}

// "1 row", "2 rows".
std::string Counted(std::uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// The policy for a run whose caller names none. A section never leads to `stop`: whatever is not
// write_null means skip.
BadValues SectionBadValues(const tSQLStrings& phrases) {
  return phrases.DataInvalid == InvalidValues::write_null ? BadValues::null : BadValues::skip;
}

// These names are also the keys of TableSummary::reasons, so a changed wording shows in the
// summary lines and in the JSON.
std::string_view ProblemKindName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::text_too_long: return "text too long";
    case ProblemKind::date_out_of_range: return "date out of range";
    case ProblemKind::too_many_digits: return "too many digits";
    case ProblemKind::double_out_of_range: return "double out of range";
    case ProblemKind::nul_in_text: return "NUL in text";
    case ProblemKind::not_finite: return "not a finite number";
    case ProblemKind::unreadable: return "unreadable value";
    case ProblemKind::missing_file: return "memo or blob file missing";
  }
  return {};
}

bool DataSummary::AnySetAside() const {
  for (const auto& table : tables) {
    // The reasons are looked at too because under `stop` FinishRow counts them while both other
    // figures stay 0.
    if (table.rows_set_aside > 0 || table.values_nulled > 0 || !table.reasons.empty()) return true;
  }
  return false;
}

std::vector<std::string> SummaryLines(const DataSummary& summary) {
  std::vector<std::string> lines;
  for (const auto& table : summary.tables) {
    // One row of three set aside for a long text reads "3 rows read, 2 written, 1 set aside, 0
    // values written as NULL (text too long 1)".
    std::string line = "Table " + table.table + ": " + Counted(table.rows_read, "row") + " read, " +
                       std::to_string(table.rows_written) + " written, " + std::to_string(table.rows_set_aside) +
                       " set aside, " + Counted(table.values_nulled, "value") + " written as NULL";
    std::vector<std::string> reasons;
    for (const auto& [reason, count] : table.reasons) reasons.push_back(reason + " " + std::to_string(count));
    if (!reasons.empty()) line += " (" + Joined(reasons, ", ") + ")";
    lines.push_back(std::move(line));
  }
  if (!summary.reject_file.empty()) lines.push_back("Rows and values set aside are in " + summary.reject_file + ".");
  return lines;
}

LineList SummaryJson(const DataSummary& summary) {
  std::string json = "{\"set_aside\": ";
  json += summary.AnySetAside() ? "true" : "false";
  json += ", \"reject_file\": ";
  if (summary.reject_file.empty()) {
    json += "null";
  } else {
    AppendJsonString(json, summary.reject_file);
  }
  json += ", \"tables\": [";
  for (std::size_t i = 0; i < summary.tables.size(); ++i) {
    const TableSummary& table = summary.tables[i];
    // The line break comes before each table and once more before the closing bracket: two tables
    // make four lines, no tables a single one.
    json += i == 0 ? "\n  {\"table\": " : ",\n  {\"table\": ";
    AppendJsonString(json, table.table);
    json += ", \"rows_read\": " + std::to_string(table.rows_read) +
            ", \"rows_written\": " + std::to_string(table.rows_written) +
            ", \"rows_set_aside\": " + std::to_string(table.rows_set_aside) +
            ", \"values_nulled\": " + std::to_string(table.values_nulled) + ", \"reasons\": {";
    bool first = true;
    for (const auto& [reason, count] : table.reasons) {
      if (!first) json += ", ";
      first = false;
      AppendJsonString(json, reason);
      json += ": " + std::to_string(count);
    }
    json += '}';
    AppendColumnFigures(json, table.columns);
    json += '}';
  }
  json += summary.tables.empty() ? "]}" : "\n]}";
  LineList lines;
  std::size_t start = 0;
  for (std::size_t end; (end = json.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(json.substr(start, end - start));
  }
  lines.push_back(json.substr(start));
  return lines;
}

// Upper and lower case are alike. An unknown name gives nullopt, which StartTable takes as the
// run's own policy.
std::optional<BadValues> BadValuesNamed(const std::string& name) {
  const std::string upper = UpperAscii(name);
  if (upper == "SKIP") return BadValues::skip;
  if (upper == "NULL") return BadValues::null;
  if (upper == "STOP") return BadValues::stop;
  return std::nullopt;
}

DataProblems::DataProblems(BadValues policy, std::string server, std::function<void(std::string_view)> rejects)
    : m_run_policy(policy), m_policy(policy), m_server(std::move(server)), m_rejects(std::move(rejects)) {}

void DataProblems::StartTable(const std::string& table_name, std::optional<BadValues> policy) {
  // Starts from the run's policy each time, so one table's own policy does not carry over to the
  // next.
  m_policy = policy.value_or(m_run_policy);
  m_summary.tables.emplace_back();
  m_summary.tables.back().table = table_name;
  m_missing_fields.clear();
  m_row.clear();
}

// Only notes the problem; nothing is counted or written before FinishRow. The stored bytes become
// two hex digits each, 0x4F giving "4f".
void DataProblems::Add(const std::string& field_name, ProblemKind kind, const std::string& reason,
                       std::string_view stored) {
  std::string hex;
  for (const char c : stored) {
    constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 0x0F];
  }
  m_row.push_back({field_name, kind, reason, std::move(hex)});
}

void DataProblems::RowText(const std::vector<engine::FieldValue>& values, const LeftOutText& left_out) {
  m_values.clear();
  for (std::size_t index = 0; index < values.size(); ++index) {
    m_values += '\t';
    const std::optional<std::string> text = left_out ? left_out(index) : std::nullopt;
    m_values += text ? *text : engine::CanonicalValue(values[index]);
  }
}

// Meant for a row with problems, as CopyRows makes sure: under `skip` the row is set aside
// whatever m_row holds.
bool DataProblems::FinishRow(std::uint64_t record, const std::vector<engine::FieldValue>& values,
                             const LeftOutText& left_out) {
  TableSummary& table = Current();
  // Built once ahead of the switch, since under `null` each bad value of the row repeats it in a
  // line of its own. `stop` writes no reject lines and does without.
  if (m_policy != BadValues::stop) RowText(values, left_out);
  for (const auto& problem : m_row) ++table.reasons[std::string(ProblemKindName(problem.kind))];
  bool written = true;
  switch (m_policy) {
    // The row counts as written and the run goes on, so that later bad values are found as well.
    // All are counted, but only the first kMaxReportedProblems keep their text.
    case BadValues::stop:
      for (const auto& problem : m_row) {
        ++m_stop_count;
        if (m_stops.size() < kMaxReportedProblems) {
          m_stops.push_back("Table " + table.table + ", record " + std::to_string(record) + ", field " +
                            problem.field_name + ": " + problem.reason);
        }
      }
      break;
    case BadValues::null:
      for (const auto& problem : m_row) {
        ++table.values_nulled;
        Reject(record, problem.field_name, problem.reason, problem.stored_hex, &m_values);
      }
      break;
    // The whole row gets one line with its fields, reasons and bytes joined, and is counted once
    // however many values are bad.
    case BadValues::skip: {
      std::vector<std::string> fields;
      std::vector<std::string> reasons;
      std::vector<std::string> hex;
      for (const auto& problem : m_row) {
        fields.push_back(problem.field_name);
        reasons.push_back(problem.reason);
        hex.push_back(problem.stored_hex);
      }
      Reject(record, Joined(fields, ", "), Joined(reasons, "; "), Joined(hex, " "), &m_values);
      ++table.rows_set_aside;
      written = false;
      break;
    }
  }
  m_row.clear();
  return written;
}

// Each call counts a value, but only the first for a field in the current table writes a reject
// line. Record 0 leaves the record cell empty, as the line speaks for the whole field.
void DataProblems::MissingFile(const std::string& field_name, const std::string& reason) {
  TableSummary& table = Current();
  ++table.values_nulled;
  ++table.reasons[std::string(ProblemKindName(ProblemKind::missing_file))];
  for (const auto& known : m_missing_fields) {
    if (known == field_name) return;
  }
  m_missing_fields.push_back(field_name);
  Reject(0, field_name, reason + "; every value of the field is written as NULL", {}, nullptr);
}

void DataProblems::CountRow(bool written) {
  TableSummary& table = Current();
  ++table.rows_read;
  if (written) ++table.rows_written;
}

void DataProblems::Reject(std::uint64_t record, const std::string& fields, const std::string& reasons,
                          const std::string& hex, const std::string* values) {
  // The header goes out once a run, not once a table, and not at all when nothing is rejected.
  if (m_reject_lines++ == 0) m_rejects(kRejectHeader);
  m_line = Escaped(Current().table);
  m_line += '\t';
  if (record > 0) m_line += std::to_string(record);
  m_line += '\t';
  m_line += Escaped(fields);
  m_line += '\t';
  m_line += Escaped(reasons);
  m_line += '\t';
  m_line += hex;
  // The text brings its own leading TAB and is already canonical, so it is not escaped again.
  if (values != nullptr) m_line += *values;
  m_line += "\r\n";
  m_rejects(m_line);
}

void DataProblems::RaiseIfAny() const {
  if (m_stop_count == 0) return;
  std::string message = "The data script was not written: " + std::to_string(m_stop_count) +
                        (m_stop_count == 1 ? " value" : " values") + " cannot be held by " + m_server + ".";
  for (const auto& problem : m_stops) message += "\n" + problem;
  // With 25 values counted, 20 are listed and the message adds "... and 5 more".
  if (m_stop_count > m_stops.size()) {
    message += "\n... and " + std::to_string(m_stop_count - m_stops.size()) + " more";
  }
  message += "\nBADVALUES=SKIP or NULL, on the command line or in a table's section of the settings file, lets the "
             "other rows in; a field's TYPE there may hold the values.";
  throw EDataError(message);
}

}  // namespace orvinel::sqlgen
