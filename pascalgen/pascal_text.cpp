#include "pascalgen/pascal_text.h"

namespace orvinel::pascalgen {
namespace {

bool IsControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string PascalString(std::string_view text) {
  if (text.empty()) return "''";
  std::string literal;
  bool quoted = false;
  for (const char c : text) {
    if (IsControlCharacter(c)) {
      if (quoted) literal += '\'';
      quoted = false;
      literal += '#' + std::to_string(static_cast<unsigned char>(c));
      continue;
    }
    if (!quoted) literal += '\'';
    quoted = true;
    literal += c;
    if (c == '\'') literal += '\'';
  }
  if (quoted) literal += '\'';
  return literal;
}

std::string PascalBraceCommentText(std::string_view text) {
  std::string safe(text);
  for (auto& c : safe) {
    if (c == '}' || IsControlCharacter(c)) c = '_';
  }
  return safe;
}

std::string PascalLineCommentText(std::string_view text) {
  std::string safe(text);
  for (auto& c : safe) {
    if (IsControlCharacter(c)) c = '_';
  }
  return safe;
}

}  // namespace orvinel::pascalgen
