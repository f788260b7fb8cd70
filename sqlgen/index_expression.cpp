#include "sqlgen/index_expression.h"

#include <cctype>
#include <cstdint>
#include <string_view>

#include "common/ascii_text.h"
#include "sqlgen/phrase_format.h"

namespace orvinel::sqlgen {
namespace {

// The deepest UPPER(...) within UPPER(...) read: a key expression of dBASE holds at most 100
// characters (220 in Visual FoxPro), so anything deeper is no key expression.
constexpr int kMaxNesting = 64;

// STR's length and decimals when the expression leaves them out.
constexpr std::int64_t kStrLength = 10;
constexpr std::int64_t kStrDecimals = 0;

bool IsText(engine::TFieldType type) {
  return type == engine::ftString || type == engine::ftFixedChar || type == engine::ftWideString;
}

bool IsNumber(engine::TFieldType type) {
  switch (type) {
    case engine::ftSmallint:
    case engine::ftInteger:
    case engine::ftWord:
    case engine::ftFloat:
    case engine::ftCurrency:
    case engine::ftBCD:
    case engine::ftLargeint:
    case engine::ftAutoInc: return true;
    default: return false;
  }
}

// A character value of the key: its text on the server, its width in the source, and whether the
// server's text always has that width (a field's text may be shorter: its blanks are not kept).
struct Part {
  std::string text;
  std::int64_t width = 0;
  bool fixed = false;
};

// Reads the expression from the front; each Take function leaves the position after what it read
// and gives nothing when the text is not of its form or a phrase is missing.
class ExpressionReader {
 public:
  ExpressionReader(std::string_view text, const std::vector<engine::TFieldDef>& fields, const tSQLStrings& phrases)
      : m_text(text), m_fields(fields), m_phrases(phrases) {}

  std::optional<std::string> Whole() {
    auto joined = TakeJoin();
    SkipBlanks();
    if (!joined || m_at != m_text.size()) return std::nullopt;
    return joined->text;
  }

 private:
  void SkipBlanks() {
    while (m_at < m_text.size() && m_text[m_at] == ' ') ++m_at;
  }

  bool TakeChar(char wanted) {
    SkipBlanks();
    if (m_at >= m_text.size() || m_text[m_at] != wanted) return false;
    ++m_at;
    return true;
  }

  std::string TakeWord() {
    SkipBlanks();
    const std::size_t start = m_at;
    while (m_at < m_text.size() &&
           (std::isalnum(static_cast<unsigned char>(m_text[m_at])) != 0 || m_text[m_at] == '_')) {
      ++m_at;
    }
    return std::string(m_text.substr(start, m_at - start));
  }

  std::optional<std::int64_t> TakeWholeNumber() {
    const std::string word = TakeWord();
    if (word.empty() || word.size() > 3) return std::nullopt;
    std::int64_t number = 0;
    for (const char c : word) {
      if (std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
      number = number * 10 + (c - '0');
    }
    return number;
  }

  const engine::TFieldDef* Field(const std::string& name) const {
    for (const auto& field : m_fields) {
      if (UpperAscii(field.Name) == UpperAscii(name)) return &field;
    }
    return nullptr;
  }

  std::string Column(const engine::TFieldDef& field) const { return FormatPhrase(m_phrases.FieldMask, {field.Name}); }

  // Parts joined by "+"; every part but the last padded to its width unless its text has it.
  std::optional<Part> TakeJoin() {
    auto joined = TakeTerm();
    while (joined && TakeChar('+')) {
      auto next = TakeTerm();
      if (!next || m_phrases.IndexJoin.empty()) return std::nullopt;
      std::string left = joined->text;
      if (!joined->fixed) {
        if (m_phrases.IndexPad.empty()) return std::nullopt;
        left = FormatPhrase(m_phrases.IndexPad, {left, joined->width});
      }
      joined = Part{FormatPhrase(m_phrases.IndexJoin, {left, next->text}), joined->width + next->width, next->fixed};
    }
    return joined;
  }

  std::optional<Part> TakeTerm() {
    const std::string word = TakeWord();
    if (word.empty()) return std::nullopt;
    const std::string function = UpperAscii(word);
    if (!TakeChar('(')) {
      const engine::TFieldDef* field = Field(word);
      if (field == nullptr || !IsText(field->DataType)) return std::nullopt;
      return Part{Column(*field), field->Size, false};
    }
    std::optional<Part> part;
    if (function == "UPPER") part = TakeUpper();
    if (function == "DTOS") part = TakeDateText();
    if (function == "STR") part = TakeNumberText();
    if (!part || !TakeChar(')')) return std::nullopt;
    return part;
  }

  std::optional<Part> TakeUpper() {
    if (++m_nesting > kMaxNesting) return std::nullopt;
    auto inner = TakeJoin();
    --m_nesting;
    if (!inner || m_phrases.IndexUpper.empty()) return std::nullopt;
    inner->text = FormatPhrase(m_phrases.IndexUpper, {inner->text});
    return inner;
  }

  std::optional<Part> TakeDateText() {
    const engine::TFieldDef* field = Field(TakeWord());
    if (field == nullptr || field->DataType != engine::ftDate || m_phrases.IndexDateText.empty()) return std::nullopt;
    return Part{FormatPhrase(m_phrases.IndexDateText, {Column(*field)}), 8, true};
  }

  std::optional<Part> TakeNumberText() {
    const engine::TFieldDef* field = Field(TakeWord());
    if (field == nullptr || !IsNumber(field->DataType) || m_phrases.IndexNumberText.empty()) return std::nullopt;
    std::optional<std::int64_t> length = kStrLength;
    std::optional<std::int64_t> decimals = kStrDecimals;
    if (TakeChar(',')) {
      length = TakeWholeNumber();
      if (length && TakeChar(',')) decimals = TakeWholeNumber();
    }
    if (!length || !decimals || *length < 1 || *decimals >= *length) return std::nullopt;
    return Part{FormatPhrase(m_phrases.IndexNumberText, {Column(*field), *length, *decimals}), *length, true};
  }

  std::string_view m_text;
  std::size_t m_at = 0;
  int m_nesting = 0;
  const std::vector<engine::TFieldDef>& m_fields;
  const tSQLStrings& m_phrases;
};

}  // namespace

std::optional<std::string> ServerKeyExpression(const std::string& expression,
                                               const std::vector<engine::TFieldDef>& fields,
                                               const tSQLStrings& phrases) {
  return ExpressionReader(expression, fields, phrases).Whole();
}

}  // namespace orvinel::sqlgen
