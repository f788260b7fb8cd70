#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace orvinel {

// A table an output leaves out, and why, on one line.
struct LeftOutTable {
  std::string name;
  std::string reason;
};

// The message of a failure on one line of UTF-8 text: its lines joined by blanks, bytes that are
// no UTF-8 shown as \xNN.
std::string OneLineReason(const std::exception_ptr& failure);
// Any text so: a message may quote bytes of a damaged file.
std::string OneLineText(std::string_view text);

// The sentence that tells the user: "Table X is left out: <reason>".
std::string LeftOutSentence(const LeftOutTable& table);

}  // namespace orvinel
