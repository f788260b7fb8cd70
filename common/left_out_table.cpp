#include "common/left_out_table.h"

#include <stdexcept>

namespace orvinel {

std::string OneLineReason(const std::exception_ptr& failure) {
  std::string text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    text = error.what();
  }
  for (auto& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string LeftOutSentence(const LeftOutTable& table) {
  return "Table " + table.name + " is left out: " + table.reason;
}

}  // namespace orvinel
