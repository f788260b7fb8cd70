#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvinel::sqlgen {

// A value format split at its one text placeholder, so that rows are written without running the
// formatting routine for every value. Formats with more than that keep the routine.
struct ValueFormat {
  std::string format;
  bool simple = false;
  std::string prefix;
  std::string suffix;
  std::optional<char> quote;  // the quote open at the placeholder; its closing character is doubled
};

ValueFormat CompileFormat(const std::string& format);

// The character that closes a quote opened by `opening` ("[" closes with "]").
char ClosingQuote(char opening);

// Appends text with COPY's escapes for backslash, TAB, LF and CR.
void AppendCopyEscaped(std::string& out, std::string_view text);

// Appends the bytes as upper-case hex digits, two a byte.
void AppendHex(std::string& out, std::string_view bytes);

// Appends text as it stands at the format's placeholder: inside the format's quote its closing
// character is doubled and, when the section has a DataControl phrase (`control`), each control
// character becomes that phrase. Outside any quote the text goes as it is.
void AppendQuotedText(std::string& out, const ValueFormat& format, std::string_view text, const std::string& control);

}  // namespace orvinel::sqlgen
