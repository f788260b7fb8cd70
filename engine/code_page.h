#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvinel::engine {

// Decodes text stored in a table (names, values) to UTF-8. `code_page` is a DOS/Windows code page
// number (437, 850, 1252 ...); 0 means unknown. Unknown or undecodable text: bytes that form valid
// UTF-8 are taken as such, anything else as Windows-1252. The result is always valid UTF-8.
std::string DecodeText(std::string_view bytes, int code_page);

// The code page of one of the engine's language driver names: "DB", then the DOS code page or WIN
// for Windows ANSI, then the country ("DB437US0" 437, "DB866RU0" 866, "DBWINUS0" 1252); 0 for any
// other name.
int CodePageOfLanguageName(std::string_view name);

// The code page a user names for tables whose headers name none or the wrong one (CODEPAGE=, an
// alias's LANGDRIVER): its number ("850", "65001" for UTF-8) or a language driver name; 0 when it
// names none that this system can convert.
int CodePageOfSetting(std::string_view text);

// The name iconv knows a code page by (1051 is HP Roman-8).
std::string IconvCodePageName(int code_page);
// Decodes the many values of one table to UTF-8 with one converter, made once. Single-byte code
// pages decode through a table. A byte the code page leaves undefined (0x81 in Windows-1252, a
// broken multi-byte sequence) becomes the character of the same number, U+0080 to U+00FF, as
// Windows decodes it: no byte is lost and the result is always valid UTF-8; with
// `UndefinedBytes::refused` the value is refused instead (Decode answers false), for callers that
// mark such values. Code page 0 (no mark) or one the platform cannot convert: text that is valid
// UTF-8 is taken as such, anything else is read in `fallback_code_page`.
class TextDecoder {
 public:
  enum class UndefinedBytes { as_latin1, refused };

  explicit TextDecoder(int code_page, int fallback_code_page = 1252,
                       UndefinedBytes undefined = UndefinedBytes::as_latin1);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // Replaces `text` with the UTF-8 of `bytes`; `text` keeps its capacity. False only with
  // UndefinedBytes::refused, when a byte or sequence has no character (`text` is then unspecified).
  bool Decode(std::string_view bytes, std::string& text);

  // The code page it was made for.
  int CodePage() const { return m_code_page; }
  // Whether each byte decodes on its own, so that text may be decoded in pieces cut anywhere.
  bool DecodesByteByByte() const { return m_mode == Mode::table; }

 private:
  struct Character {
    std::uint8_t length = 0;
    bool defined = true;  // false: the code page has no character; `bytes` hold the byte's own
    char bytes[3] = {};
  };
  using ByteTable = std::array<Character, 256>;

  bool DecodeByTable(std::string_view bytes, const ByteTable& table, std::string& text) const;
  bool DecodeMultiByte(std::string_view bytes, std::string& text);
  bool DecodeUtf8(std::string_view bytes, std::string& text) const;

  enum class Mode { table, multi_byte, utf8, unmarked };
  int m_code_page = 0;
  bool m_refuse_undefined = false;
  Mode m_mode = Mode::unmarked;
  ByteTable m_table{};  // table mode; the fallback page in unmarked mode
  void* m_converter = nullptr;  // multi-byte mode: the iconv converter
};

}  // namespace orvinel::engine
