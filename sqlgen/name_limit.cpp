#include "sqlgen/name_limit.h"

#include <map>

#include "common/base_name.h"

namespace orvinel::sqlgen {
namespace {

char ClosingQuote(char opening) { return opening == '[' ? ']' : opening; }

bool IsNameQuote(char c) { return c == '"' || c == '`' || c == '['; }

std::string Refusal(const std::string& table_name, const std::string& what, const std::string& phrase_key) {
  return "Table " + table_name + ": " + what + " (" + phrase_key +
         " in SQL Maps.txt). Rename it in the source or with a settings file (TARGET= in the table's section, "
         "FIELD.TARGET= for a field), or choose another server.";
}

}  // namespace

std::optional<std::string> NameMadeByPhrase(std::string_view phrase, const std::vector<PhraseArg>& args) {
  for (std::size_t open = 0; open < phrase.size(); ++open) {
    if (!IsNameQuote(phrase[open])) continue;
    const char closing = ClosingQuote(phrase[open]);
    const std::size_t close = phrase.find(closing, open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view part = phrase.substr(open, close - open + 1);
    if (part.find("%0") == std::string_view::npos) {
      open = close;
      continue;
    }
    // Formatted with its quotes, so that it is worded as in the script; a doubled closing quote
    // inside is one character of the name.
    const std::string quoted = FormatPhrase(part, args);
    std::string name;
    for (std::size_t at = 1; at + 1 < quoted.size(); ++at) {
      name += quoted[at];
      if (quoted[at] == closing && quoted[at + 1] == closing) ++at;
    }
    return name;
  }
  return std::nullopt;
}

void CheckNames(const std::vector<std::string>& names, const tSQLStrings& phrases, const std::string& server,
                const std::string& table_name) {
  for (const auto& name : names) {
    if (phrases.NameLimit != 0 && name.size() > phrases.NameLimit) {
      throw ENameRefused(Refusal(table_name,
                                 "the name \"" + name + "\" has " + std::to_string(name.size()) + " bytes; " + server +
                                     " takes names of at most " + std::to_string(phrases.NameLimit) + " bytes",
                                 "NameLimit"));
    }
    if (!phrases.NameEmpty && name.empty()) {
      throw ENameRefused(Refusal(table_name, "a name is empty, which " + server + " does not take", "NameEmpty"));
    }
    if (!phrases.NameTrailingBlanks && !name.empty() && name.back() == ' ') {
      throw ENameRefused(Refusal(table_name,
                                 "the name \"" + name + "\" ends in a blank, which " + server + " does not take",
                                 "NameTrailingBlanks"));
    }
  }
}

void CheckDistinctTableNames(const std::vector<std::string>& table_names) {
  std::map<std::string, const std::string*> first_of;
  for (const auto& table_name : table_names) {
    const auto [found, added] = first_of.emplace(ExtractBaseName(table_name), &table_name);
    if (!added) {
      throw ENameRefused("Tables " + *found->second + " and " + table_name + " both become the SQL table " +
                         found->first +
                         ": rename one of them in the source or with TARGET= in its section of a settings file, or "
                         "leave one out of the selection.");
    }
  }
}

}  // namespace orvinel::sqlgen
