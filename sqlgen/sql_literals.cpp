#include "sqlgen/sql_literals.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {
namespace {

std::optional<char> OpenQuoteAfter(std::string_view text) {
  std::optional<char> open;
  for (const char c : text) {
    if (!open && (c == '"' || c == '`' || c == '\'' || c == '[')) {
      open = c;
    } else if (open && c == ClosingQuote(*open)) {
      open.reset();
    }
  }
  return open;
}

std::string Undoubled(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
  }
  return result;
}

struct Placeholder {
  std::size_t at = 0;
  std::size_t length = 0;
};

// The format's one text placeholder ("%s" or "%0:s"); none when it has another kind or two.
std::optional<Placeholder> OnlyTextPlaceholder(const std::string& format, bool& other) {
  std::optional<Placeholder> found;
  other = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (format.compare(i, 2, "%%") == 0) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    if (format.compare(i, 2, "%s") == 0) {
      length = 2;
    } else if (format.compare(i, 4, "%0:s") == 0) {
      length = 4;
    }
    if (found || length == 0) {
      other = true;
      return std::nullopt;
    }
    found = Placeholder{i, length};
    i += length - 1;
  }
  return found;
}

// Whether any of the eight bytes of `word` is a control character or a backslash, the bytes
// COPY escapes (no carry crosses a byte in either test).
bool MayNeedCopyEscape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  const std::uint64_t backslash = word ^ (kOnes * '\\');
  return (below_space | ((backslash - kOnes) & ~backslash & kHighBits)) != 0;
}

}  // namespace

char ClosingQuote(char opening) { return opening == '[' ? ']' : opening; }

ValueFormat CompileFormat(const std::string& format) {
  ValueFormat compiled;
  compiled.format = format;
  bool other = false;
  const std::optional<Placeholder> placeholder = OnlyTextPlaceholder(format, other);
  if (other) return compiled;
  if (!placeholder) {
    compiled.prefix = Undoubled(format);
    return compiled;
  }
  compiled.prefix = Undoubled(std::string_view(format).substr(0, placeholder->at));
  compiled.suffix = Undoubled(std::string_view(format).substr(placeholder->at + placeholder->length));
  compiled.quote = OpenQuoteAfter(format.substr(0, placeholder->at));
  compiled.simple = true;
  return compiled;
}

void AppendCopyEscaped(std::string& out, std::string_view text) {
  // Most bytes need no escape: eight at a time, and byte by byte only through a word that may.
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
      std::memcpy(&word, text.data() + at, 8);
      if (MayNeedCopyEscape(word)) break;
    }
    if (at + 8 > text.size()) {
      // The last bytes: as one word that ends with the text (or, in a short text, is padded with
      // letters), so that a clean end takes no loop.
      std::uint64_t word = 0x4141414141414141ull;
      const std::size_t last = text.size() >= 8 ? text.size() - 8 : 0;
      std::memcpy(&word, text.data() + last, std::min<std::size_t>(8, text.size()));
      if (!MayNeedCopyEscape(word)) break;
    }
    for (const std::size_t stop = std::min(at + 8, text.size()); at < stop; ++at) {
      const char* escape = nullptr;
      switch (text[at]) {
        case '\\': escape = "\\\\"; break;
        case '\t': escape = "\\t"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        default: continue;
      }
      out.append(text.data() + start, at - start);
      out.append(escape, 2);
      start = at + 1;
    }
  }
  out.append(text.data() + start, text.size() - start);
}

void AppendHex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const std::size_t start = out.size();
  out.resize(start + bytes.size() * 2);
  char* target = out.data() + start;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    *target++ = kDigits[byte >> 4];
    *target++ = kDigits[byte & 15];
  }
}

void AppendQuotedText(std::string& out, const ValueFormat& format, std::string_view text, const std::string& control) {
  if (!format.quote) {
    out.append(text);
    return;
  }
  const char closing = ClosingQuote(*format.quote);
  for (const char c : text) {
    if (c == closing) {
      out += c;
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20 && !control.empty()) {
      out += FormatPhrase(control, {std::int64_t{static_cast<unsigned char>(c)}});
    } else {
      out += c;
    }
  }
}

}  // namespace orvinel::sqlgen
