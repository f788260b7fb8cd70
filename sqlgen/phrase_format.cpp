#include "sqlgen/phrase_format.h"

#include <optional>
#include <span>

#include "common/format.h"

namespace orvinel::sqlgen {
namespace {

char ClosingQuote(char opening) { return opening == '[' ? ']' : opening; }

bool OpensQuote(char c) { return c == '"' || c == '`' || c == '\'' || c == '['; }

std::string DoubledQuote(std::string_view text, char closing) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    result.push_back(c);
    if (c == closing) result.push_back(c);
  }
  return result;
}

std::string JoinedNames(const NameList& list, std::optional<char> quote) {
  std::string joiner = "\",\"";
  if (quote) joiner = std::string(1, ClosingQuote(*quote)) + "," + std::string(1, *quote);
  std::string result;
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    if (i > 0) result += joiner;
    result += quote ? DoubledQuote(list.names[i], ClosingQuote(*quote)) : list.names[i];
  }
  return result;
}

// The arguments as the formatting routine takes them, unquoted.
std::vector<FormatArg> ToFormatArgs(std::span<const PhraseArg> args) {
  std::vector<FormatArg> result;
  result.reserve(args.size());
  for (const auto& arg : args) {
    if (const auto* number = std::get_if<std::int64_t>(&arg)) {
      result.emplace_back(*number);
    } else if (const auto* text = std::get_if<std::string>(&arg)) {
      result.emplace_back(*text);
    } else {
      result.emplace_back(JoinedNames(std::get<NameList>(arg), std::nullopt));
    }
  }
  return result;
}

// The quote that is open where the phrase's text reaches `offset`, if any. Specifiers hold no
// quote characters, so the raw text before the offset tells.
std::optional<char> OpenQuoteAt(std::string_view phrase, std::size_t offset) {
  std::optional<char> open_quote;
  for (const char c : phrase.substr(0, offset)) {
    if (!open_quote && OpensQuote(c)) {
      open_quote = c;
    } else if (open_quote && c == ClosingQuote(*open_quote)) {
      open_quote.reset();
    }
  }
  return open_quote;
}

std::string FormatArgs(std::string_view phrase, std::span<const PhraseArg> args) {
  const std::vector<FormatArg> plain = ToFormatArgs(args);
  return Format(phrase, plain, [&](std::size_t index, std::size_t offset, std::string_view text) {
    const std::optional<char> quote = OpenQuoteAt(phrase, offset);
    if (!quote) return std::string(text);
    // A list of names is joined with the quote; one that a precision has cut is quoted as one text.
    const auto* list = std::get_if<NameList>(&args[index]);
    if (list != nullptr && text == JoinedNames(*list)) return JoinedNames(*list, quote);
    return DoubledQuote(text, ClosingQuote(*quote));
  });
}

}  // namespace

std::string JoinedNames(const NameList& list) { return JoinedNames(list, std::nullopt); }

std::string FormatPhrase(std::string_view phrase, const std::vector<PhraseArg>& args) {
  return FormatArgs(phrase, args);
}

std::string FormatPhrase(std::string_view phrase, std::initializer_list<PhraseArg> args) {
  return FormatArgs(phrase, std::span<const PhraseArg>(args.begin(), args.size()));
}

}  // namespace orvinel::sqlgen
