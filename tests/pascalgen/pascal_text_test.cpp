#include "pascalgen/pascal_text.h"

#include <gtest/gtest.h>

#include "pascalgen/procedure_frame.h"
#include "pascalgen/procedure_name.h"

namespace orvinel::pascalgen {
namespace {

TEST(PascalString, QuotesAndControlCharactersCannotBreakTheLiteral) {
  struct Case {
    const char* name;
    std::string text;
    std::string literal;
  };
  const Case cases[] = {
      {"empty", "", "''"},
      {"plain", "Company", "'Company'"},
      {"quote doubled", "O'Brien", "'O''Brien'"},
      {"only a quote", "'", "''''"},
      {"tab inside", "a\tb", "'a'#9'b'"},
      {"line break at the ends", "\r\nx\n", "#13#10'x'#10"},
      {"only control characters", "\x1f\x7f", "#31#127"},
      {"zero byte", std::string("a\0", 2), "'a'#0"},
      {"UTF-8 kept as bytes", "Straße", "'Straße'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PascalString(c.text), c.literal);
  }
}

TEST(PascalString, CommentTextCannotCloseTheComment) {
  EXPECT_EQ(PascalBraceCommentText("orders.db"), "orders.db");
  EXPECT_EQ(PascalBraceCommentText("a}b\r\nc.db"), "a_b__c.db");
  // Only a line end closes a // comment: the "}" is the table's own name there.
  EXPECT_EQ(PascalLineCommentText("a}b\r\nc.db"), "a}b__c.db");
}

TEST(ProcedureName, IsAValidIdentifierAndUniqueInTheUnit) {
  CreationUnitState state;
  DeclareProcedure(state, "BuildTables(AliasOrDir: string)");
  EXPECT_EQ(ProcedureName(state, "Rint_", "orders.db"), "Rint_orders");
  EXPECT_EQ(ProcedureName(state, "Rint_", "ORDERS"), "Rint_ORDERS");
  EXPECT_EQ(ProcedureName(state, "Rint_", "old.orders.db"), "Rint_old");
  EXPECT_EQ(ProcedureName(state, "ValChk_", "paradox-ascii.db"), "ValChk_paradox_ascii");
  EXPECT_EQ(ProcedureName(state, "ValChk_", "Bestell übersicht.db"), "ValChk_Bestell__bersicht");
  EXPECT_EQ(ProcedureName(state, "Rint_", "it's.db"), "Rint_it_s");

  // Pascal ignores letter case, so Orders.db and ORDERS.DB cannot both give Rint_Orders.
  DeclareProcedure(state, "Rint_Orders(Master, Detail : ttable)");
  EXPECT_EQ(ProcedureName(state, "Rint_", "ORDERS.DB"), "Rint_ORDERS_2");
  EXPECT_EQ(ProcedureName(state, "ValChk_", "ORDERS.DB"), "ValChk_ORDERS");
  DeclareProcedure(state, "Rint_ORDERS_2(Master, Detail : ttable)");
  EXPECT_EQ(ProcedureName(state, "Rint_", "orders.dbf"), "Rint_orders_3");
}

}  // namespace
}  // namespace orvinel::pascalgen
