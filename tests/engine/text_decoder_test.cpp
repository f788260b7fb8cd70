#include "engine/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvinel::engine {
namespace {

using Undefined = TextDecoder::UndefinedBytes;

// Each kind of decoder (by table, through iconv, UTF-8, unmarked) with both answers to a byte the
// code page has no character for: the byte's own character, or a refusal.
TEST(TextDecoder, DecodesEachKindOfCodePageAndAnswersUndefinedBytesAsAsked) {
  struct Case {
    const char* name;
    int code_page;
    std::string stored;
    std::string as_latin1;
    std::optional<std::string> refused_gives;  // nullopt: refused
  };
  const Case cases[] = {
      {"ascii_in_any_page", 1252, "Plain text", "Plain text", "Plain text"},
      {"windows_1252", 1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      // ASCII is found eight bytes at a time: a letter outside it in any place of a longer text.
      {"windows_1252_letter_before_the_last_word", 1252, "caf\xE9 au lait, merci", "caf\xC3\xA9 au lait, merci",
       "caf\xC3\xA9 au lait, merci"},
      {"windows_1252_letter_in_the_last_word", 1252, "0123456789\xE9", "0123456789\xC3\xA9", "0123456789\xC3\xA9"},
      {"windows_1252_undefined_byte", 1252, "a\x81" "b", "a\xC2\x81" "b", std::nullopt},
      {"dos_437", 437, "\x81" "ber", "\xC3\xBC" "ber", "\xC3\xBC" "ber"},
      {"mazovia_letters_over_437", 620, "\x86\x9C", "\xC4\x85\xC5\x81", "\xC4\x85\xC5\x81"},
      {"shift_jis", 932, "\x82\xA0", "\xE3\x81\x82", "\xE3\x81\x82"},
      {"shift_jis_cut_sequence", 932, "a\x82", "a\xC2\x82", std::nullopt},
      {"utf8", 65001, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"utf8_stray_byte", 65001, "\xC3\xA9\xFF", "\xC3\xA9\xC3\xBF", std::nullopt},
      // Without a code page every byte decodes: valid UTF-8 as such, anything else in the fallback page.
      {"unmarked_utf8", 0, "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
      {"unmarked_fallback_page", 0, "\xE9\x81", "\xC3\xA9\xC2\x81", "\xC3\xA9\xC2\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "left from the value before";
    TextDecoder latin1(c.code_page);
    EXPECT_TRUE(latin1.Decode(c.stored, text));
    EXPECT_EQ(text, c.as_latin1);

    TextDecoder refusing(c.code_page, 1252, Undefined::refused);
    EXPECT_EQ(refusing.CodePage(), c.code_page);
    const bool decoded = refusing.Decode(c.stored, text);
    EXPECT_EQ(decoded, c.refused_gives.has_value());
    if (decoded && c.refused_gives) {
      EXPECT_EQ(text, *c.refused_gives);
    }
  }
}

TEST(TextDecoder, UnmarkedTextUsesTheFallbackPage) {
  std::string text;
  TextDecoder dos(0, 437);
  EXPECT_TRUE(dos.Decode("\x81", text));
  EXPECT_EQ(text, "\xC3\xBC");  // ü in code page 437, not the C1 control of Windows-1252
}

}  // namespace
}  // namespace orvinel::engine
