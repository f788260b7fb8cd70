#pragma once

#include <exception>
#include <string>

namespace orvinel {

// A table an output leaves out, and why, on one line.
struct LeftOutTable {
  std::string name;
  std::string reason;
};

// The message of a failure on one line: its lines joined by blanks.
std::string OneLineReason(const std::exception_ptr& failure);

// The sentence that tells the user: "Table X is left out: <reason>".
std::string LeftOutSentence(const LeftOutTable& table);

}  // namespace orvinel
