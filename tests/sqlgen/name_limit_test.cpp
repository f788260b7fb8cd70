#include <gtest/gtest.h>

#include "sqlgen/name_limit.h"

namespace orvinel::testing {
namespace {

using sqlgen::CheckNames;
using sqlgen::ENameRefused;
using sqlgen::NameMadeByPhrase;

TEST(NameLimit, NamesTheServerDoesNotTakeStopTheScriptNamingThem) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    bool strict;        // the section says NameTrailingBlanks~NO and NameEmpty~NO
    const char* error;  // the message; empty when the names pass
  };
  const Case cases[] = {
      {"names at the limit pass", {"abcde", "x"}, true, ""},
      {"a long name",
       {"ok", "abcdef"},
       false,
       "Table t: the name \"abcdef\" has 6 bytes; Tiny takes names of at most 5 bytes (NameLimit in SQL Maps.txt). "
       "Rename it in the source or with a settings file (TARGET= in the table's section, "
       "FIELD.TARGET= for a field), or choose another server."},
      {"bytes, not characters",
       {"\xc3\xa4\xc3\xb6\xc3\xbc"},
       false,
       "Table t: the name \"\xc3\xa4\xc3\xb6\xc3\xbc\" has 6 bytes; Tiny takes names of at most 5 bytes (NameLimit in "
       "SQL Maps.txt). Rename it in the source or with a settings file (TARGET= in the table's section, "
       "FIELD.TARGET= for a field), or choose another server."},
      {"quotes in a name are characters of it", {"a\"'b"}, true, ""},
      {"a trailing blank where the section takes it", {"ab "}, false, ""},
      {"a trailing blank where it does not",
       {"ab "},
       true,
       "Table t: the name \"ab \" ends in a blank, which Tiny does not take (NameTrailingBlanks in SQL Maps.txt). "
       "Rename it in the source or with a settings file (TARGET= in the table's section, "
       "FIELD.TARGET= for a field), or choose another server."},
      {"an empty name where the section takes it", {""}, false, ""},
      {"an empty name where it does not",
       {"a", ""},
       true,
       "Table t: a name is empty, which Tiny does not take (NameEmpty in SQL Maps.txt). Rename it in the source or "
       "with a settings file (TARGET= in the table's section, FIELD.TARGET= for a field), or choose another server."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sqlgen::tSQLStrings phrases;
    phrases.NameLimit = 5;
    phrases.NameTrailingBlanks = !c.strict;
    phrases.NameEmpty = !c.strict;
    try {
      CheckNames(c.names, phrases, "Tiny", "t");
      EXPECT_STREQ(c.error, "");
    } catch (const ENameRefused& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
  sqlgen::tSQLStrings no_limit;
  EXPECT_NO_THROW(CheckNames({std::string(200, 'n')}, no_limit, "Tiny", "t"));
}

// The name an index or constraint gets is what the phrase makes of its first argument, as the
// script writes it: table and index joined, a quote in the name one character.
TEST(NameLimit, TheNameAPhraseMakes) {
  struct Case {
    const char* phrase;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"CREATE INDEX \"%1:s_%0:s\" ON \"%1:s\" (\"%2:s\")", "orders_it's \"x\""},
      {"CREATE INDEX [%0:s] ON [%1:s] ([%2:s])", "it's \"x\""},
      {"CREATE INDEX `%1:s_%0:s` ON `%1:s` (`%2:s`)", "orders_it's \"x\""},
      {"FOREIGN KEY (\"%1:s\") REFERENCES \"%2:s\" (\"%3:s\")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phrase);
    EXPECT_EQ(NameMadeByPhrase(c.phrase, {std::string("it's \"x\""), std::string("orders"),
                                          sqlgen::NameList{{"a", "b"}}, std::string("m")}),
              c.name);
  }
}

}  // namespace
}  // namespace orvinel::testing
