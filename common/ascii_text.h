#pragma once

#include <string>
#include <string_view>

namespace orvinel {

// Letter case of ASCII letters only: every other byte, UTF-8 sequences included, stays as it is.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// The text without the characters of `blanks` at both ends, or at its end only.
std::string Trim(std::string_view text, std::string_view blanks = " ");
std::string TrimRight(std::string_view text, std::string_view blanks = " ");

}  // namespace orvinel
