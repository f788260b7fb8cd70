#include "common/utf8.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/base_name.h"

namespace orvinel {
namespace {

TEST(Utf8, PaddingCountsCodePointsNotBytes) {
  EXPECT_EQ(PadRight("Name", 6), "Name  ");
  EXPECT_EQ(PadRight("Straße", 8), "Straße  ");    // ß is two bytes, one character
  EXPECT_EQ(PadRight("Überlänge", 3), "Überlänge"); // longer text stays whole
}

TEST(Utf8, PrefixNeverSplitsACharacter) {
  EXPECT_EQ(Utf8Prefix("aé", 2), "a");
  EXPECT_EQ(Utf8Prefix("aé", 3), "aé");
  EXPECT_EQ(FirstCodePoints("äöü", 2), "äö");
}

TEST(Utf8, ValidityRejectsOverlongAndStrayBytes) {
  EXPECT_TRUE(IsValidUtf8("plain Ünïcödé €"));
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // overlong "/"
  EXPECT_FALSE(IsValidUtf8("caf\xE9"));       // Latin-1 byte
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
}

TEST(Utf8, NeverLooksPastTheEndOfTheText) {
  // Exactly sized buffers, so that a sanitizer build sees any read past them.
  const std::vector<char> ascii{'a'};
  EXPECT_EQ(CodePointCount(std::string_view(ascii.data(), ascii.size())), 1u);
  const std::vector<char> cut{'a', '\xC3'};
  EXPECT_EQ(CodePointCount(std::string_view(cut.data(), cut.size())), 2u);
  EXPECT_FALSE(IsValidUtf8(std::string_view(cut.data(), cut.size())));
}

TEST(BaseName, CutsAtFirstDotAndLastSeparator) {
  EXPECT_EQ(ExtractBaseName("CUSTOMER.DB"), "CUSTOMER");
  EXPECT_EQ(ExtractBaseName("my.table.db"), "my");
  EXPECT_EQ(ExtractBaseName("NoDot"), "NoDot");
  EXPECT_EQ(ExtractFileName("/data/sub/ORDERS.DB"), "ORDERS.DB");
  EXPECT_EQ(ExtractFileName("/data/a\\b.db"), "a\\b.db");
  EXPECT_EQ(ExtractFileName("/data/C:ORDERS.DB"), "C:ORDERS.DB");
  EXPECT_EQ(ExtractFileName("ORDERS.DB"), "ORDERS.DB");
}

}  // namespace
}  // namespace orvinel
