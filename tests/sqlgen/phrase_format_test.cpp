#include <gtest/gtest.h>

#include "common/format.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/sql_foreign_keys.h"
#include "sqlgen/sql_indexes.h"
#include "sqlgen/sql_phrases.h"
#include "sqlgen/table_order.h"

namespace orvinel::sqlgen {
namespace {

struct PhraseCase {
  const char* name;
  const char* phrase;
  std::vector<PhraseArg> args;
  const char* expected;
};

TEST(FormatPhrase, QuotesNamesAndValuesForTheirPlace) {
  const NameList key{{"Cust\"No", "Order No"}};
  const std::vector<PhraseCase> cases = {
      {"plain text is unchanged", "CREATE TABLE %s (", {std::string("A\"B")}, "CREATE TABLE A\"B ("},
      {"double quotes doubled", "CREATE TABLE \"%s\" (", {std::string("A\"B")}, "CREATE TABLE \"A\"\"B\" ("},
      {"back-ticks doubled", "`%s`", {std::string("a`b")}, "`a``b`"},
      {"closing bracket doubled", "[%s]", {std::string("a]b[c")}, "[a]]b[c]"},
      {"apostrophes in values doubled", "'%s'", {std::string("O'Hara")}, "'O''Hara'"},
      {"name inside a composite name", "\"%1:s_%0:s\"", {std::string("By\"Name"), std::string("T")},
       "\"T_By\"\"Name\""},
      {"same argument in and out of quotes", "%s '%0:s'", {std::string("it's")}, "it's 'it''s'"},
      {"field list between double quotes", "PRIMARY KEY (\"%s\")", {key}, "PRIMARY KEY (\"Cust\"\"No\",\"Order No\")"},
      {"field list between back-ticks", "KEY (`%s`)", {key}, "KEY (`Cust\"No`,`Order No`)"},
      {"field list between brackets", "([%s])", {key}, "([Cust\"No],[Order No])"},
      {"field list outside quotes", "(%s)", {key}, "(Cust\"No\",\"Order No)"},
      {"running index after an index", "%1:s %s %0:s", {std::string("a"), std::string("b'"), std::string("c")},
       "b' c a"},
      {"width and precision", "[%-5s|%3.1s]", {std::string("ab"), std::string("xyz")}, "[ab   |  x]"},
      {"star width", "'%*s'", {std::int64_t{4}, std::string("'")}, "'  '''"},
      {"percent signs and a quote in a literal", "100%% '%s' \"\"", {std::string("'")}, "100% '''' \"\""},
      {"unused arguments are ignored", "DEFAULT %1:s", {std::string("Name"), std::string("'Perth'")},
       "DEFAULT 'Perth'"},
      {"a trailing percent is dropped", "abc%", {}, "abc"},
      {"a repeated index restarts the specifier", "\"%1:2:s\"",
       {std::string("a"), std::string("b"), std::string("c\"")}, "\"c\"\"\""},
      {"a star index takes its number from the arguments", "'%*:s'",
       {std::int64_t{2}, std::string("a"), std::string("b'")}, "'b'''"},
      {"numbers", "NUMERIC(%d,%d)", {std::int64_t{32}, std::int64_t{2}}, "NUMERIC(32,2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatPhrase(c.phrase, c.args), c.expected);
  }
}

TEST(FormatPhrase, PhrasesThatDoNotFitRaiseTheRoutinesError) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"CREATE INDEX %s ON %s (\"%s\") %s", "No argument for format '%s'"},
      {"VARCHAR(%d)", "Format '%d' invalid or incompatible with argument"},
      {"50% off", "Format '% ' invalid or incompatible with argument"},
  };
  for (const auto& [phrase, message] : cases) {
    SCOPED_TRACE(phrase);
    try {
      FormatPhrase(phrase, {std::string("a"), std::string("b"), NameList{{"c"}}});
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST(SqlIndexes, FirstListedFieldAndCountChar) {
  EXPECT_EQ(FirstListedField("CustNo\",\"OrderNo"), "CustNo\"");
  EXPECT_EQ(FirstListedField("CustNo"), "CustNo");
  EXPECT_EQ(CountChar('%', "PRIMARY KEY (\"%s\")"), 1);
  EXPECT_EQ(CountChar('%', "100%% %s"), 3);
  EXPECT_EQ(CountChar('%', ""), 0);
}

TEST(CommentText, NoTextEndsOrNestsTheCommentOfAnyMarks) {
  tSQLStrings block;
  block.StartComment = "/*";
  block.EndComment = "*/";
  tSQLStrings line;
  line.StartComment = "--";
  tSQLStrings brace;
  brace.StartComment = "{";
  brace.EndComment = "}";
  const struct {
    const tSQLStrings& marks;
    const char* text;
    const char* expected;
  } cases[] = {
      {block, "orders.db", "orders.db"},
      {block, "*/CREATE TABLE pwn(a)/*", "* /CREATE TABLE pwn(a)/ *"},
      {block, "a*/b", "a* /b"},
      {block, "/*/", "/ * /"},
      {block, "**//", "** //"},
      {block, "two\r\nlines\ttab", "two  lines tab"},
      {line, "x\n);DROP TABLE t;--", "x );DROP TABLE t;- -"},
      {brace, "a}b{c", "a_b_c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CommentText(c.text, c.marks), c.expected);
  }
}

TEST(SqlForeignKeys, MasterTableNameIsTheFileNameBeforeItsFirstDot) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/srv/data/shop/customer.db", "customer"}, {"/srv/data/a\\b.db", "a\\b"}, {"/srv/data/D:parts.db", "D:parts"},
      {"/srv/data/my.shop/items.x.db", "items"},  {"/srv/data/end..db", "end"},   {"vendors", "vendors"},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(MasterTableName(path), name);
  }
}

TEST(TableOrder, MastersComeBeforeDependentsStably) {
  struct OrderCase {
    const char* name;
    std::vector<TableDependencies> tables;
    std::vector<std::string> expected;
  };
  const std::vector<OrderCase> cases = {
      {"list order when nothing depends", {{"A.DB", {}}, {"B.DB", {}}}, {"A.DB", "B.DB"}},
      {"a dependent waits for its masters",
       {{"C.DB", {"A", "b"}}, {"A.db", {}}, {"D.DB", {}}, {"B.DB", {"A"}}},
       {"A.db", "D.DB", "B.DB", "C.DB"}},
      {"masters outside the list and self references are ignored",
       {{"ORDERS.DB", {"CUSTOMER", "ORDERS"}}, {"ITEMS.DB", {}}},
       {"ORDERS.DB", "ITEMS.DB"}},
      {"a cycle falls back to list order",
       {{"X.DB", {"Y"}}, {"Y.DB", {"X"}}, {"Z.DB", {"X"}}},
       {"X.DB", "Y.DB", "Z.DB"}},
      {"a table freed by its master goes before later ready ones",
       {{"B.DB", {"C"}}, {"C.DB", {}}, {"D.DB", {}}},
       {"C.DB", "B.DB", "D.DB"}},
      {"a ready table goes before a cycle is broken",
       {{"X.DB", {"Y"}}, {"Y.DB", {"X"}}, {"W.DB", {"Y"}}, {"V.DB", {}}},
       {"V.DB", "X.DB", "Y.DB", "W.DB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MastersBeforeDependents(c.tables), c.expected);
  }
}

}  // namespace
}  // namespace orvinel::sqlgen
