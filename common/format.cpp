#include "common/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "common/utf8.h"

namespace orvinel {
namespace {

// The failing specifier is quoted up to this many characters.
constexpr std::size_t kMaxQuotedSpecifier = 31;
// Integer precisions above these are ignored, as the platform's buffers allow no more digits.
constexpr std::int64_t kMaxIntegerPrecision = 16;
constexpr std::int64_t kMaxInt64Precision = 32;
// Floating-point precisions above this fall back to the type's default.
constexpr std::int64_t kMaxFloatPrecision = 18;
constexpr std::int64_t kDefaultSignificantDigits = 15;
constexpr std::int64_t kDefaultDecimals = 2;
constexpr int kMinExponentDigits = 3;
// Digit runs stop growing here; every use of a larger number is out of range anyway.
constexpr std::int64_t kNumberCeiling = std::int64_t{1} << 40;
// Money, as a US-English system shows it: "$1,234.50", negative "($1,234.50)".
constexpr std::string_view kCurrencySymbol = "$";
constexpr std::int64_t kCurrencyDecimals = 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool FitsInteger32(std::int64_t value) {
  return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

std::string UnsignedDigits(std::uint64_t value, unsigned base) {
  std::string digits;
  do {
    digits += "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// "%d", "%u" and "%x" of an integer; precision is the minimum digit count, zero-filled after the sign.
std::optional<std::string> IntegerText(std::int64_t value, char type, std::int64_t precision) {
  const bool integer32 = FitsInteger32(value);
  const std::int64_t limit = integer32 ? kMaxIntegerPrecision : kMaxInt64Precision;
  const std::size_t min_digits = precision >= 0 && precision <= limit ? static_cast<std::size_t>(precision) : 0;

  std::string sign;
  std::string digits;
  if (type == 'D') {
    const auto magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    if (value < 0) sign = "-";
    digits = UnsignedDigits(magnitude, 10);
  } else if (type == 'U' || type == 'X') {
    const std::uint64_t bits = integer32 ? static_cast<std::uint32_t>(value) : static_cast<std::uint64_t>(value);
    digits = UnsignedDigits(bits, type == 'X' ? 16 : 10);
  } else {
    return std::nullopt;
  }
  if (digits.size() < min_digits) digits.insert(0, min_digits - digits.size(), '0');
  return sign + digits;
}

std::string PrintF(const char* pattern, int precision, double value) {
  const int length = std::snprintf(nullptr, 0, pattern, precision, value);
  std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, pattern, precision, value);
  return text;
}

bool AllZeroDigits(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
}

// A value rounded to zero shows no sign.
std::string DropNegativeZero(std::string text) {
  if (!text.empty() && text[0] == '-' && AllZeroDigits(text)) text.erase(0, 1);
  return text;
}

// Splits the C library's "d.dddE+xx" into its digits (no point) and decimal exponent.
struct Scientific {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Scientific ToScientific(double value, int significant) {
  const std::string text = PrintF("%.*E", significant - 1, value);
  Scientific result;
  result.negative = text[0] == '-';
  const auto e = text.find('E');
  for (std::size_t i = result.negative ? 1 : 0; i < e; ++i) {
    if (IsDigit(text[i])) result.digits += text[i];
  }
  result.exponent = std::atoi(text.c_str() + e + 1);
  return result;
}

std::string ExponentText(int exponent, bool always_sign) {
  std::string text = exponent < 0 ? "-" : (always_sign ? "+" : "");
  std::string digits = std::to_string(std::abs(exponent));
  if (digits.size() < kMinExponentDigits) digits.insert(0, kMinExponentDigits - digits.size(), '0');
  return text + digits;
}

// "%e": d.ddd with `significant` digits in all, then the exponent with sign and at least three digits.
std::string ExponentFloatText(double value, int significant) {
  const Scientific parts = ToScientific(value, significant);
  std::string text = parts.negative && !AllZeroDigits(parts.digits) ? "-" : "";
  text += parts.digits.substr(0, 1);
  if (parts.digits.size() > 1) text += "." + parts.digits.substr(1);
  return text + "E" + ExponentText(AllZeroDigits(parts.digits) ? 0 : parts.exponent, true);
}

// "%g": the shorter of fixed and scientific; fixed while the integer digits fit the precision and
// the value is not below 0.00001. Trailing zeros go.
std::string GeneralFloatText(double value, int significant) {
  const Scientific parts = ToScientific(value, significant);
  std::string digits = parts.digits;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (AllZeroDigits(digits)) return "0";
  std::string text = parts.negative ? "-" : "";
  const int exponent = parts.exponent;
  if (exponent >= significant || exponent < -5) {
    text += digits.substr(0, 1);
    if (digits.size() > 1) text += "." + digits.substr(1);
    return text + "E" + ExponentText(exponent, false);
  }
  if (exponent < 0) {
    return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integer_digits) return text + digits + std::string(integer_digits - digits.size(), '0');
  return text + digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
}

std::string GroupThousands(const std::string& fixed) {
  const std::size_t start = fixed[0] == '-' ? 1 : 0;
  const std::size_t point = std::min(fixed.find('.'), fixed.size());
  std::string grouped = fixed.substr(0, start);
  for (std::size_t i = start; i < point; ++i) {
    grouped += fixed[i];
    const std::size_t remaining = point - i - 1;
    if (remaining > 0 && remaining % 3 == 0) grouped += ',';
  }
  return grouped + fixed.substr(point);
}

std::optional<std::string> FloatText(double value, char type, std::int64_t precision) {
  const bool given = precision >= 0 && precision <= kMaxFloatPrecision;
  if (std::isnan(value)) return std::string("NAN");
  if (std::isinf(value)) return std::string(value < 0 ? "-INF" : "INF");
  switch (type) {
    case 'E':
      return ExponentFloatText(value, static_cast<int>(std::max<std::int64_t>(given ? precision : kDefaultSignificantDigits, 1)));
    case 'G':
      return GeneralFloatText(value, static_cast<int>(std::max<std::int64_t>(given ? precision : kDefaultSignificantDigits, 1)));
    case 'F':
      return DropNegativeZero(PrintF("%.*f", static_cast<int>(given ? precision : kDefaultDecimals), value));
    case 'N':
      return GroupThousands(DropNegativeZero(PrintF("%.*f", static_cast<int>(given ? precision : kDefaultDecimals), value)));
    case 'M': {
      const std::string amount =
          GroupThousands(DropNegativeZero(PrintF("%.*f", static_cast<int>(given ? precision : kCurrencyDecimals), value)));
      if (amount[0] == '-') return "(" + std::string(kCurrencySymbol) + amount.substr(1) + ")";
      return std::string(kCurrencySymbol) + amount;
    }
    default:
      return std::nullopt;
  }
}

// One pass over a format, keeping the running argument index as the platform does.
class Formatter {
 public:
  Formatter(std::string_view format, std::span<const FormatArg> args, const FormatTextHook* text_hook)
      : m_format(format), m_args(args), m_text_hook(text_hook) {}

  std::string Run() {
    while (m_pos < m_format.size()) {
      const char c = m_format[m_pos++];
      if (c != '%') {
        m_result += c;
        continue;
      }
      // A "%" at the very end is dropped.
      if (m_pos == m_format.size()) break;
      if (m_format[m_pos] == '%') {
        m_result += '%';
        ++m_pos;
        continue;
      }
      // A specifier cut off by the end of the format ends the output silently.
      if (!ConvertSpecifier(m_pos - 1)) break;
    }
    return std::move(m_result);
  }

 private:
  struct Specifier {
    bool left_aligned = false;
    std::int64_t width = 0;
    std::int64_t precision = -1;  // none
    std::string_view type;        // one character, which may take several bytes
  };

  // The next character of the specifier, or nothing at the end of the format.
  std::optional<char> Next() {
    if (m_pos == m_format.size()) return std::nullopt;
    return m_format[m_pos++];
  }

  // A run of digits (an empty run is 0) or "*", which takes an Integer argument; a missing or
  // non-Integer argument gives 0, and only a present one moves the running index. Leaves `current`
  // on the character after the number.
  bool ReadNumber(char& current, std::int64_t& number) {
    number = 0;
    if (current == '*') {
      if (m_arg_index < m_args.size()) {
        const FormatArg& arg = m_args[m_arg_index++];
        if (arg.kind() == FormatArg::Kind::kInteger && FitsInteger32(arg.integer())) number = arg.integer();
      }
      const auto next = Next();
      if (!next) return false;
      current = *next;
      return true;
    }
    while (IsDigit(current)) {
      number = std::min(number * 10 + (current - '0'), kNumberCeiling);
      const auto next = Next();
      if (!next) return false;
      current = *next;
    }
    return true;
  }

  // Parses one specifier after its "%" and writes its conversion; false when the format ends inside it.
  bool ConvertSpecifier(std::size_t start) {
    Specifier specifier;
    auto current = Next();
    std::int64_t number = 0;
    for (;;) {
      // A "-" before an index is forgotten: the index restarts the parse.
      specifier.left_aligned = *current == '-';
      if (specifier.left_aligned && !(current = Next())) return false;
      if (!ReadNumber(*current, number)) return false;
      if (*current != ':') break;
      m_arg_index = number < 0 ? m_args.size() : static_cast<std::size_t>(std::min<std::int64_t>(number, kNumberCeiling));
      if (!(current = Next())) return false;
    }
    specifier.width = number;
    if (*current == '.') {
      if (!(current = Next())) return false;
      if (!ReadNumber(*current, specifier.precision)) return false;
    }
    const std::size_t type_start = m_pos - 1;
    specifier.type = FirstCodePoints(m_format.substr(type_start), 1);
    m_pos = type_start + specifier.type.size();
    const std::string_view text = m_format.substr(start, m_pos - start);

    if (m_arg_index >= m_args.size()) Fail("No argument for format '%s'", text);
    const std::size_t arg_index = m_arg_index++;
    auto converted = Convert(specifier, m_args[arg_index]);
    if (!converted) Fail("Format '%s' invalid or incompatible with argument", text);
    if (m_text_hook != nullptr && m_args[arg_index].kind() == FormatArg::Kind::kText) {
      converted = (*m_text_hook)(arg_index, start, *converted);
    }
    // A negative width from "*" means left alignment by its size.
    if (specifier.width < 0) {
      specifier.width = -specifier.width;
      specifier.left_aligned = true;
    }
    if (specifier.width > kMaxFormatWidth) Fail("Format '%s' invalid or incompatible with argument", text);
    const std::size_t length = CodePointCount(*converted);
    const std::size_t padding = static_cast<std::size_t>(specifier.width) > length ? static_cast<std::size_t>(specifier.width) - length : 0;
    if (!specifier.left_aligned) m_result.append(padding, ' ');
    m_result += *converted;
    if (specifier.left_aligned) m_result.append(padding, ' ');
    return true;
  }

  static std::optional<std::string> Convert(const Specifier& specifier, const FormatArg& arg) {
    if (specifier.type.size() != 1) return std::nullopt;
    char type = specifier.type[0];
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 'a' + 'A');
    switch (arg.kind()) {
      case FormatArg::Kind::kInteger:
        return IntegerText(arg.integer(), type, specifier.precision);
      case FormatArg::Kind::kFloat:
        return FloatText(arg.floating(), type, specifier.precision);
      case FormatArg::Kind::kText:
        if (type != 'S') return std::nullopt;
        if (specifier.precision < 0) return arg.text();
        return std::string(FirstCodePoints(arg.text(), static_cast<std::size_t>(specifier.precision)));
    }
    return std::nullopt;
  }

  [[noreturn]] static void Fail(std::string_view message, std::string_view specifier) {
    const std::string quoted(FirstCodePoints(specifier, kMaxQuotedSpecifier));
    std::string text(message);
    text.replace(text.find("%s"), 2, quoted);
    throw EConvertError(text);
  }

  std::string_view m_format;
  std::span<const FormatArg> m_args;
  const FormatTextHook* m_text_hook;
  std::size_t m_pos = 0;
  std::size_t m_arg_index = 0;
  std::string m_result;
};

}  // namespace

std::string Format(std::string_view format, std::span<const FormatArg> args) {
  return Formatter(format, args, nullptr).Run();
}

std::string Format(std::string_view format, std::span<const FormatArg> args, const FormatTextHook& text_hook) {
  return Formatter(format, args, &text_hook).Run();
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}

}  // namespace orvinel
