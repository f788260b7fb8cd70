/*
 * Holds the help text, the manual page and the bash completion to the parameters the command line
 * accepts. Each text is reduced to a set of names and compared with the set built from
 * AcceptedParameters(), so a missing name fails as surely as an extra one. The manual page must
 * also have an entry for exit statuses 0 to 3.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "shell/command_line.h"
#include "shell/usage.h"
#include "tests/support/temp_directory.h"

namespace orvinel::shell {
namespace {

const std::filesystem::path kPackaging = std::filesystem::path(ORVINEL_SOURCE_DIR) / "packaging";

std::set<std::string> AcceptedNames() {
  std::set<std::string> names;
  for (const auto& parameter : AcceptedParameters()) {
    names.emplace(parameter.name);
    // A synonym counts as a name of its own, so each list must give it too.
    if (!parameter.synonym.empty()) names.emplace(parameter.synonym);
  }
  return names;
}

// Every upper-case word directly followed by "=", as a parameter is written, but for the synopsis's
// NAME=VALUE.
std::set<std::string> NamesGivenValues(const std::string& text) {
  // The character before a name may be a dot but no letter, digit, "_" or "$": "FIELD.TARGET="
  // gives TARGET, "$TARGET=" nothing.
  static const std::regex name_before_equals(R"((^|[^A-Za-z0-9_$])([A-Z]+)=)");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name_before_equals); it != std::sregex_iterator();
       ++it) {
    if ((*it)[2] != "NAME" || text.compare(static_cast<std::size_t>(it->position(2)), 10, "NAME=VALUE") != 0) {
      names.insert((*it)[2]);
    }
  }
  return names;
}

// The manual page's text without its font changes (\fB, \fI, \fR, \fP).
std::string ManualPageText() {
  const std::string source = testing::ReadFileText(kPackaging / "orvinel.1");
  // "\fBTARGET\fR=" has to become "TARGET=", or the name would not stand directly before its "=".
  return std::regex_replace(source, std::regex(R"(\\f[BIRP])"), "");
}

// The words the completion offers before any "=": its list of names.
std::string CompletedNames() {
  const std::string script = testing::ReadFileText(kPackaging / "orvinel.bash-completion");
  const std::string opening = "local names=\"";
  const auto start = script.find(opening);
  // Empty text yields no names, so a script without this list fails the comparison.
  if (start == std::string::npos) return {};
  const auto first = start + opening.size();
  return " " + script.substr(first, script.find('"', first) - first);
}

TEST(ParameterLists, HelpManualPageAndCompletionNameEveryAcceptedParameterAndNoOther) {
  const struct {
    const char* where;
    std::string text;
  } lists[] = {
      {"orvinel --help", UsageText("/start")},
      {"packaging/orvinel.1", ManualPageText()},
      {"packaging/orvinel.bash-completion", CompletedNames()},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.where);
    EXPECT_EQ(NamesGivenValues(list.text), AcceptedNames());
  }
}

TEST(ParameterLists, ManualPageDescribesEveryExitStatus) {
  const std::string text = ManualPageText();
  const auto section = text.find(".SH \"EXIT STATUS\"");
  ASSERT_NE(section, std::string::npos);
  // In the last section the second find gives npos, and the count then reaches the end of the
  // text.
  const std::string statuses = text.substr(section, text.find(".SH", section + 1) - section);
  for (const char* status : {"0", "1", "2", "3"}) {
    // The closing newline keeps "1" from matching an entry such as "10".
    EXPECT_NE(statuses.find(std::string(".TP\n.B ") + status + "\n"), std::string::npos) << status;
  }
}

}  // namespace
}  // namespace orvinel::shell
