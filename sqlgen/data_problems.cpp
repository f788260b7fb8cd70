#include "sqlgen/data_problems.h"

#include "sqlgen/data_error.h"

namespace orvinel::sqlgen {

void DataProblems::Add(const std::string& table_name, std::uint64_t record, const std::string& field_name,
                       const std::string& reason) {
  const std::string text =
      "Table " + table_name + ", record " + std::to_string(record) + ", field " + field_name + ": " + reason;
  if (m_rule == InvalidValues::write_null) {
    m_replaced.push_back(text + " (written as NULL)");
    return;
  }
  ++m_problem_count;
  if (m_problems.size() < kMaxReportedProblems) m_problems.push_back(text);
}

void DataProblems::RaiseIfAny() const {
  if (m_problem_count == 0) return;
  std::string message = "The data script was not written: " + std::to_string(m_problem_count) +
                        (m_problem_count == 1 ? " value" : " values") + " cannot be held by " + m_server + ".";
  for (const auto& problem : m_problems) message += "\n" + problem;
  if (m_problem_count > m_problems.size()) {
    message += "\n... and " + std::to_string(m_problem_count - m_problems.size()) + " more";
  }
  throw EDataError(message);
}

}  // namespace orvinel::sqlgen
