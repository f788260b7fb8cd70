#pragma once

#include <string>
#include <string_view>

namespace orvinel::pascalgen {

// The text as a Pascal string literal, quotes included: "'" is doubled and a control character
// is written as #nn outside the quotes, so no name or value can end the literal early or break
// its line. Empty text gives ''.
std::string PascalString(std::string_view text);

// The text made safe inside a { } comment: a "}" or a control character would end the comment
// (or its line) early, so each becomes "_".
std::string PascalBraceCommentText(std::string_view text);

// The text made safe in a // comment, which only a line end closes: a control character becomes
// "_", a "}" stays.
std::string PascalLineCommentText(std::string_view text);

}  // namespace orvinel::pascalgen
