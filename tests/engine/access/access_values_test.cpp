#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/access/access_checks.h"
#include "engine/access/access_header.h"
#include "engine/access/access_values.h"
#include "engine/dbi_errors.h"

// The value decoders that correct what the C library reads wrongly, and the checks of the first
// page made before the library sees a file.
namespace orvinel::testing {
namespace {

using namespace engine;
using namespace engine::access;

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (const int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

// Whole, and in pieces as a long memo is read page by page.
TEST(AccessValues, TextKeepsCharactersBeyondTheBasicPlane) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain UTF-16", Bytes({'a', 0, 0xE9, 0}), "a\xC3\xA9"},
      {"surrogate pair (emoji)", Bytes({'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 'a', 0}), "a\xF0\x9F\x98\x80" "a"},
      {"compressed", Bytes({0xFF, 0xFE, 'a', 'b'}), "ab"},
      {"compressed, then two-byte run after a zero",
       Bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8, 0x01, 0xDE, 0, 'b'}), "a\xF0\x9F\x98\x81" "b"},
      {"lone surrogate", Bytes({0x3D, 0xD8, 'x', 0}), "\xEF\xBF\xBDx"},
      {"odd byte at the end", Bytes({'a', 0, 'b'}), "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUnicodeText(c.bytes), c.text);
    // In two pieces cut anywhere, and byte by byte.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      UnicodeTextPieces pieces;
      std::string text;
      pieces.Decode(std::span(c.bytes).first(cut), text);
      pieces.Decode(std::span(c.bytes).subspan(cut), text);
      pieces.Finish(text);
      EXPECT_EQ(text, c.text);
    }
    UnicodeTextPieces pieces;
    std::string text;
    for (std::size_t at = 0; at < c.bytes.size(); ++at) pieces.Decode(std::span(c.bytes).subspan(at, 1), text);
    pieces.Finish(text);
    EXPECT_EQ(text, c.text);
  }
}

TEST(AccessValues, GuidHasAllFourHyphens) {
  const auto bytes = Bytes({0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02, 0x03, 0x04});
  EXPECT_EQ(GuidText(bytes), "{12345678-1234-5678-9ABC-DEF001020304}");
}

TEST(AccessValues, DecimalsReadWithTheirOwnScale) {
  // 50325000 with scale 6, as a Decimal column stores it: sign byte, four words high to low.
  const auto positive = Bytes({0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0xE6, 0xFF, 0x02});
  EXPECT_EQ(DecimalText(positive, 6), "50.325");
  auto negative = positive;
  negative[0] = 0x80;
  EXPECT_EQ(DecimalText(negative, 6), "-50.325");
  EXPECT_EQ(DecimalText(positive, 0), "50325000");
  EXPECT_EQ(DecimalText(positive, 10), "0.0050325");
  // A calculated column's OLE DECIMAL: 192307692307692 at scale 10.
  const auto calculated = Bytes({0x0E, 0, 10, 0, 0, 0, 0, 0, 0xEC, 0x04, 0xB0, 0x1F, 0xE7, 0xAE, 0, 0});
  EXPECT_EQ(OleDecimalText(calculated), "19230.7692307692");
  EXPECT_EQ(CurrencyText(-833), "-0.0833");
  EXPECT_EQ(CurrencyText(10'000'000'000), "1000000");
  EXPECT_EQ(CurrencyText(INT64_MIN), "-922337203685477.5808");
}

TEST(AccessValues, DatesBefore1900ComeFromTheStoredDays) {
  struct Case {
    double days;
    CivilDate date;
    std::int32_t millisecond;
  };
  const std::vector<Case> cases = {
      {0.0, {1899, 12, 30}, 0},
      {2.5, {1900, 1, 1}, 43'200'000},
      {-1.25, {1899, 12, 29}, 21'600'000},  // the fraction runs forward within the day
      {-115'858.0, {1582, 10, 15}, 0},
      {-148'830.0, {1492, 7, 6}, 0},
      {29'932.0, {1981, 12, 12}, 0},
      {0.999'999'999'9, {1899, 12, 31}, 0},  // rounds up into the next day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    CivilDate date;
    std::int32_t millisecond = -1;
    ASSERT_TRUE(DateTimeFromDays(c.days, date, millisecond));
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(millisecond, c.millisecond);
  }
  CivilDate date;
  std::int32_t millisecond = 0;
  EXPECT_FALSE(DateTimeFromDays(1e12, date, millisecond));
  EXPECT_FALSE(DateTimeFromDays(-1e12, date, millisecond));
}

TEST(AccessValues, ExtendedDatesReadAsDaysAndTicks) {
  const std::string stored = "0000000000000737592:0000000459123456789:7";
  std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
  bytes.push_back(0);
  CivilDate date;
  std::int32_t millisecond = 0;
  ASSERT_TRUE(ExtendedDateTime(bytes, date, millisecond));
  EXPECT_EQ(date, (CivilDate{2020, 6, 17}));
  EXPECT_EQ(millisecond, 45'912'345);
  bytes[5] = 'x';
  EXPECT_FALSE(ExtendedDateTime(bytes, date, millisecond));
  EXPECT_FALSE(ExtendedDateTime(std::span<const std::uint8_t>(bytes).first(20), date, millisecond));
}

TEST(AccessChecks, DefaultsAndRulesAsCheckValues) {
  EXPECT_EQ(DefaultCheckValue("0", ftInteger), "0");
  EXPECT_EQ(DefaultCheckValue("=\"it\"\"s\"", ftString), "it\"s");
  EXPECT_EQ(DefaultCheckValue("Yes", ftBoolean), "TRUE");
  EXPECT_EQ(DefaultCheckValue("#1/31/2000#", ftDateTime), "2000-01-31");
  EXPECT_EQ(DefaultCheckValue("Now()", ftDateTime), std::nullopt);
  EXPECT_EQ(DefaultCheckValue("GenGUID()", ftString), std::nullopt);
  EXPECT_EQ(DefaultCheckValue("\"a\" & \"b\"", ftString), std::nullopt);
  const auto between = RuleBoundsOf("Between 1 And 10", ftInteger);
  ASSERT_TRUE(between);
  EXPECT_EQ(between->minimum, "1");
  EXPECT_EQ(between->maximum, "10");
  const auto at_least = RuleBoundsOf(">= 0", ftFloat);
  ASSERT_TRUE(at_least);
  EXPECT_EQ(at_least->minimum, "0");
  EXPECT_FALSE(at_least->maximum);
  EXPECT_FALSE(RuleBoundsOf(">0", ftInteger));  // strict: not an inclusive bound
  EXPECT_FALSE(RuleBoundsOf("Like \"A*\"", ftString));
}

std::vector<std::uint8_t> FirstPage(const char* signature, std::uint8_t version) {
  std::vector<std::uint8_t> page(0x18, 0);
  page[1] = 1;
  std::memcpy(page.data() + 4, signature, std::strlen(signature) + 1);
  page[0x14] = version;
  return page;
}

TEST(AccessHeader, FirstPageIsCheckedBeforeTheLibraryReadsTheFile) {
  EXPECT_EQ(ParseAccessHeader(FirstPage("Standard Jet DB", 0), 3 * 2048, "a.mdb").page_size, 2048u);
  EXPECT_EQ(ParseAccessHeader(FirstPage("Standard ACE DB", 3), 3 * 4096, "a.accdb").page_size, 4096u);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> page;
    std::uint64_t size;
    const char* detail;
  };
  auto wrong_type = FirstPage("Standard Jet DB", 1);
  auto cut = FirstPage("Standard Jet DB", 1);
  cut.resize(10);
  wrong_type[0] = 2;
  const std::vector<Case> cases = {
      {"not a definition page", wrong_type, 3 * 4096, "offset 0x0000"},
      {"other signature", FirstPage("Standard Foo DB", 1), 3 * 4096, "offset 0x0004"},
      {"unknown version", FirstPage("Standard Jet DB", 9), 3 * 4096, "offset 0x0014"},
      {"ACE version with a Jet signature", FirstPage("Standard Jet DB", 3), 3 * 4096, "offset 0x0014"},
      {"too short for the catalog page", FirstPage("Standard Jet DB", 1), 2 * 4096, "less than"},
      {"cut inside the header", cut, 3 * 4096, "signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseAccessHeader(c.page, c.size, "x.mdb");
      ADD_FAILURE() << "no error";
    } catch (const EDBEngineError& error) {
      EXPECT_EQ(error.Context("File"), "x.mdb");
      EXPECT_NE(error.Detail().find(c.detail), std::string::npos) << error.Detail();
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
