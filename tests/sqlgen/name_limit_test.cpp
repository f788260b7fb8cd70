#include <gtest/gtest.h>

#include "sqlgen/name_limit.h"

namespace orvinel::testing {
namespace {

using sqlgen::CheckNameLengths;
using sqlgen::ENameTooLong;

struct NameCase {
  const char* name;
  const char* mask;
  const char* line;
  const char* error;  // the start of the message; empty when the line passes
};

TEST(NameLimit, NamesLongerThanTheLimitStopTheScriptNamingThem) {
  const NameCase cases[] = {
      {"names at the limit pass", "\"%s\"", "CREATE TABLE \"abcde\" (\"x\" INTEGER)", ""},
      {"a long table name", "\"%s\"", "CREATE TABLE \"abcdef\" (", "Table t: the name \"abcdef\" has 6 bytes; Tiny"},
      {"an index name made of table and index", "\"%s\"", "CREATE INDEX \"tab_ix\" ON \"tab\" (\"x\")",
       "Table t: the name \"tab_ix\" has 6 bytes"},
      {"a doubled quote is one character", "\"%s\"", "CREATE TABLE \"a\"\"b\"\"c\" (", ""},
      {"text in a value is no name", "\"%s\"", "\"x\" VARCHAR(9) DEFAULT 'say \"hello world\"'", ""},
      {"bytes, not characters", "\"%s\"", "\"\xc3\xa4\xc3\xb6\xc3\xbc\"", "Table t: the name \"\xc3\xa4\xc3\xb6\xc3\xbc\" has 6 bytes"},
      {"brackets", "[%s]", "CREATE TABLE [abcdef] (", "Table t: the name \"abcdef\" has 6 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sqlgen::tSQLStrings phrases;
    phrases.FieldMask = c.mask;
    phrases.NameLimit = 5;
    try {
      CheckNameLengths({c.line}, phrases, "Tiny", "t");
      EXPECT_STREQ(c.error, "");
    } catch (const ENameTooLong& error) {
      EXPECT_NE(std::string(c.error), "");
      EXPECT_TRUE(std::string(error.what()).starts_with(c.error)) << error.what();
    }
  }
}

TEST(NameLimit, ASectionWithoutALimitTakesAnyName) {
  sqlgen::tSQLStrings phrases;
  phrases.FieldMask = "\"%s\"";
  EXPECT_NO_THROW(CheckNameLengths({"CREATE TABLE \"" + std::string(200, 'n') + "\" ("}, phrases, "Tiny", "t"));
}

}  // namespace
}  // namespace orvinel::testing
