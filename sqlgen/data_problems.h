#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// How many values a message lists; the rest are counted.
constexpr std::size_t kMaxReportedProblems = 20;

// The values of a data script that the server cannot hold: listed as written NULL where the
// section's DataInvalid says so, otherwise kept to stop the script at its end.
class DataProblems {
 public:
  DataProblems(InvalidValues rule, std::string server) : m_rule(rule), m_server(std::move(server)) {}

  void Add(const std::string& table_name, std::uint64_t record, const std::string& field_name,
           const std::string& reason);
  // Raises EDataError listing the values that stop the script, if any.
  void RaiseIfAny() const;
  // Values written as NULL, one line each.
  const std::vector<std::string>& Replaced() const { return m_replaced; }

 private:
  InvalidValues m_rule;
  std::string m_server;
  std::vector<std::string> m_problems;
  std::size_t m_problem_count = 0;
  std::vector<std::string> m_replaced;
};

}  // namespace orvinel::sqlgen
