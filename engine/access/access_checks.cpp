#include "engine/access/access_checks.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "common/ascii_text.h"
#include "engine/table_files.h"

namespace orvinel::engine::access {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool IsNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// "#m/d/yyyy#" or "#m/d/yyyy h:nn[:ss]#" (the engine's literal form) as "yyyy-mm-dd[ hh:mm:ss]".
std::optional<std::string> DateLiteral(const std::string& text) {
  if (text.size() < 3 || text.front() != '#' || text.back() != '#') return std::nullopt;
  const std::string inner = text.substr(1, text.size() - 2);
  int month = 0, day = 0, year = 0, hour = -1, minute = 0, second = 0;
  int consumed = 0;
  if (std::sscanf(inner.c_str(), "%d/%d/%d%n", &month, &day, &year, &consumed) != 3) return std::nullopt;
  const std::string rest = Trim(inner.substr(static_cast<std::size_t>(consumed)), kWhiteSpace);
  if (!rest.empty()) {
    int time_consumed = 0;
    if (std::sscanf(rest.c_str(), "%d:%d%n", &hour, &minute, &time_consumed) != 2) return std::nullopt;
    std::sscanf(rest.c_str() + time_consumed, ":%d", &second);
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999 || hour > 23 || minute > 59 ||
      second > 59) {
    return std::nullopt;
  }
  char buffer[64];
  if (hour < 0) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  }
  return std::string(buffer);
}

std::optional<std::string> QuotedText(const std::string& text) {
  if (text.size() < 2) return std::nullopt;
  const char quote = text.front();
  if ((quote != '"' && quote != '\'') || text.back() != quote) return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == quote) {
      if (i + 2 < text.size() && text[i + 1] == quote) {
        value += quote;
        ++i;
        continue;
      }
      return std::nullopt;  // a quote in the middle: an expression joining texts
    }
    value += text[i];
  }
  return value;
}

std::optional<std::string> ValueText(std::string text, TFieldType type) {
  text = Trim(text, kWhiteSpace);
  if (!text.empty() && text.front() == '=') text = Trim(text.substr(1), kWhiteSpace);
  if (text.empty()) return std::nullopt;
  if (type == ftBoolean) {
    const std::string upper = UpperAscii(text);
    if (upper == "TRUE" || upper == "YES" || upper == "ON" || upper == "-1") return "TRUE";
    if (upper == "FALSE" || upper == "NO" || upper == "OFF" || upper == "0") return "FALSE";
    return std::nullopt;
  }
  if (auto quoted = QuotedText(text)) return quoted;
  if (auto date = DateLiteral(text)) return date;
  if (IsNumber(text)) return text.front() == '+' ? text.substr(1) : text;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DefaultCheckValue(const std::string& expression, TFieldType type) {
  return ValueText(expression, type);
}

std::optional<RuleBounds> RuleBoundsOf(const std::string& rule, TFieldType type) {
  const std::string text = Trim(rule, kWhiteSpace);
  RuleBounds bounds;
  const std::string upper = UpperAscii(text);
  if (upper.rfind("BETWEEN ", 0) == 0) {
    const std::size_t and_at = upper.find(" AND ");
    if (and_at == std::string::npos) return std::nullopt;
    bounds.minimum = ValueText(text.substr(8, and_at - 8), type);
    bounds.maximum = ValueText(text.substr(and_at + 5), type);
    if (!bounds.minimum || !bounds.maximum) return std::nullopt;
    return bounds;
  }
  if (text.rfind(">=", 0) == 0) {
    bounds.minimum = ValueText(text.substr(2), type);
    if (!bounds.minimum) return std::nullopt;
    return bounds;
  }
  if (text.rfind("<=", 0) == 0) {
    bounds.maximum = ValueText(text.substr(2), type);
    if (!bounds.maximum) return std::nullopt;
    return bounds;
  }
  return std::nullopt;
}

}  // namespace orvinel::engine::access
