#include "tests/sqlgen_servers/catalog.h"

#include <cstdio>
#include <cstdlib>

namespace orvinel::testing {

std::string IndexKeyPart(const std::string& column, bool nocase, bool descending) {
  return column + (nocase ? " nocase" : "") + (descending ? " desc" : "");
}

std::string IndexText(bool unique, const std::vector<std::string>& parts) {
  std::string text = unique ? "unique " : "";
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? "|" : "") + parts[i];
  return text;
}

LineList Describe(const Catalog& catalog) {
  LineList lines;
  for (const auto& [table, facts] : catalog) {
    lines.push_back("table " + table);
    for (const auto& column : facts.columns) {
      lines.push_back("  column " + column.name + " " + column.type + (column.not_null ? " NOT NULL" : "") +
                      (column.default_value.empty() ? "" : " DEFAULT " + column.default_value));
    }
    lines.push_back("  primary key (" + facts.primary_key + ")");
    for (const auto& key : facts.foreign_keys) {
      lines.push_back("  foreign key (" + key.fields + ") references " + key.master + " (" + key.master_fields +
                      ") on update " + key.update_rule +
                      " on delete " + key.delete_rule);
    }
    for (const auto& [name, fields] : facts.indexes) lines.push_back("  index " + name + " (" + fields + ")");
    lines.push_back("  checks " + std::to_string(facts.checks));
  }
  return lines;
}

std::string CanonicalValue(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.starts_with("DEFAULT ")) text.erase(0, 8);
  if (text.starts_with("'")) {
    const auto cast = text.rfind("'::");
    if (cast != std::string::npos && cast > 0) text.erase(cast + 1);
  }
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string unquoted;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      unquoted.push_back(text[i]);
      if (text[i] == '\'' && text[i + 1] == '\'') ++i;
    }
    text = unquoted;
  }
  if (text == "TRUE" || text == "true") return "1";
  if (text == "FALSE" || text == "false") return "0";
  if (!text.empty()) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != nullptr && *end == '\0' && (std::isdigit(static_cast<unsigned char>(text.back())) != 0)) {
      char formatted[64];
      std::snprintf(formatted, sizeof formatted, "%.15g", number);
      return formatted;
    }
  }
  return text;
}

}  // namespace orvinel::testing
