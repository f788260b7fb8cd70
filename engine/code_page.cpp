#include "engine/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <type_traits>
#include <utility>

#include "common/ascii_text.h"
#include "common/utf8.h"

namespace orvinel::engine {
namespace {

// iconv knows these code pages under other names, or has no name for them; use the nearest one it knows.
std::string IconvName(int code_page) {
  switch (code_page) {
    case 867: return "CP862";
    case 1051: return "HP-ROMAN8";
    case 65001: return "UTF-8";
    case 10000: return "MAC";
    case 10029: return "MAC-CENTRALEUROPE";
    default:
      if (code_page > 28590 && code_page <= 28606) return "ISO-8859-" + std::to_string(code_page - 28590);
      return "CP" + std::to_string(code_page);
  }
}

// One converter to UTF-8 per code page name and thread, opened on first use and kept; a name iconv
// does not know is kept as such too.
iconv_t ConverterFrom(const std::string& from) {
  struct Converters {
    std::map<std::string, iconv_t> by_name;
    ~Converters() {
      for (const auto& [name, converter] : by_name) {
        if (converter != reinterpret_cast<iconv_t>(-1)) ::iconv_close(converter);
      }
    }
  };
  thread_local Converters converters;
  auto [entry, added] = converters.by_name.try_emplace(from);
  if (added) entry->second = ::iconv_open("UTF-8", from.c_str());
  return entry->second;
}

// Converts with iconv; false when the converter is unknown or a byte has no character.
bool Convert(std::string_view bytes, const std::string& from, std::string& out) {
  iconv_t converter = ConverterFrom(from);
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  std::string input(bytes);
  out.assign(input.size() * 4 + 4, '\0');
  char* in_ptr = input.data();
  std::size_t in_left = input.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = ::iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
  if (result == static_cast<std::size_t>(-1)) return false;
  out.resize(out.size() - out_left);
  return true;
}

// Whether the page reads every byte below 0x80 as that ASCII character, wherever it stands (not
// so for EBCDIC, UTF-16 and UTF-7, nor for pages that give '%' or '\\' another sign); asked
// of iconv once per page and thread.
bool KeepsAscii(int code_page) {
  thread_local std::map<int, bool> known;
  const auto [entry, added] = known.try_emplace(code_page, false);
  if (added) {
    std::string ascii;
    for (char c = 1; c < 0x7F; ++c) ascii += c;
    std::string decoded;
    entry->second = Convert(ascii, IconvName(code_page), decoded) && decoded == ascii;
  }
  return entry->second;
}

bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\0' || c == '\x7F') return false;
  }
  return true;
}

// Windows-1252 by table: the five bytes it leaves undefined map to the C1 controls, so every byte decodes.
std::string FromWindows1252(std::string_view bytes) {
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const char32_t code = (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : byte;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

constexpr int kUtf8CodePage = 65001;
constexpr int kWindowsLatin1 = 1252;
constexpr int kMazoviaCodePage = 620;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);


// Mazovia (Polish DOS) is code page 437 with Polish letters in these places; iconv has no name for it.
constexpr std::pair<std::uint8_t, char16_t> kMazoviaLetters[] = {
    {0x86, 0x0105}, {0x8D, 0x0107}, {0x8F, 0x0104}, {0x90, 0x0118}, {0x91, 0x0119}, {0x92, 0x0142},
    {0x95, 0x0106}, {0x98, 0x015A}, {0x9C, 0x0141}, {0x9E, 0x015B}, {0xA0, 0x0179}, {0xA1, 0x017B},
    {0xA3, 0x00D3}, {0xA4, 0x0144}, {0xA5, 0x0143}, {0xA6, 0x017A}, {0xA7, 0x017C}};

template <typename Character>
Character Utf8Character(char32_t code) {
  Character character;
  if (code < 0x80) {
    character.bytes[0] = static_cast<char>(code);
    character.length = 1;
  } else if (code < 0x800) {
    character.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    character.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    character.length = 2;
  } else {
    character.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    character.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    character.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    character.length = 3;
  }
  return character;
}

// Appends the character of the same number as the byte: what an undefined byte decodes to.
void AppendLatin1(std::string& text, unsigned char byte) {
  if (byte < 0x80) {
    text += static_cast<char>(byte);
    return;
  }
  text += static_cast<char>(0xC0 | (byte >> 6));
  text += static_cast<char>(0x80 | (byte & 0x3F));
}

// A converter from the code page to UTF-8, or null when the platform has none.
void* OpenConverter(int code_page) {
  if (code_page <= 0) return nullptr;
  iconv_t converter = ::iconv_open("UTF-8", IconvName(code_page).c_str());
  return converter == kNoConverter ? nullptr : converter;
}

// Converts each byte alone into `table`; false when a byte starts an unfinished sequence, which
// makes the page a multi-byte one.
template <typename Table>
bool FillByteTable(iconv_t converter, Table& table) {
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* in_ptr = &in;
    std::size_t in_left = 1;
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    const std::size_t result = ::iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
    if (result == static_cast<std::size_t>(-1) && errno == EINVAL) return false;
    const std::size_t length = sizeof out - out_left;
    auto& character = table[byte];
    if (result == static_cast<std::size_t>(-1) || length == 0 || length > sizeof character.bytes) {
      character = Utf8Character<std::remove_reference_t<decltype(character)>>(static_cast<char32_t>(byte));
      character.defined = false;
    } else {
      character.length = static_cast<std::uint8_t>(length);
      std::memcpy(character.bytes, out, length);
    }
  }
  return true;
}

}  // namespace

std::string IconvCodePageName(int code_page) { return IconvName(code_page); }

int CodePageOfLanguageName(std::string_view name) {
  const std::string upper = UpperAscii(name);
  if (upper.rfind("DB", 0) != 0) return 0;
  if (upper.compare(2, 3, "WIN") == 0) return kWindowsLatin1;
  int code_page = 0;
  std::from_chars(upper.data() + 2, upper.data() + upper.size(), code_page);
  return code_page;
}

int CodePageOfSetting(std::string_view text) {
  const std::string trimmed = Trim(text, " \t");
  int code_page = CodePageOfLanguageName(trimmed);
  if (code_page == 0) {
    const char* end = trimmed.data() + trimmed.size();
    if (std::from_chars(trimmed.data(), end, code_page).ptr != end) return 0;
  }
  if (code_page == kUtf8CodePage || code_page == kMazoviaCodePage) return code_page;
  void* converter = OpenConverter(code_page);
  if (converter == nullptr) return 0;
  ::iconv_close(static_cast<iconv_t>(converter));
  return code_page;
}

std::string DecodeText(std::string_view bytes, int code_page) {
  if (code_page > 0) {
    if (IsAscii(bytes) && KeepsAscii(code_page)) return std::string(bytes);
    std::string decoded;
    if (Convert(bytes, IconvName(code_page), decoded) && IsValidUtf8(decoded)) return decoded;
  }
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return FromWindows1252(bytes);
}


TextDecoder::TextDecoder(int code_page, int fallback_code_page, UndefinedBytes undefined)
    : m_code_page(code_page), m_refuse_undefined(undefined == UndefinedBytes::refused) {
  if (code_page == kUtf8CodePage) {
    m_mode = Mode::utf8;
    return;
  }
  if (code_page > 0) {
    m_converter = OpenConverter(code_page == kMazoviaCodePage ? 437 : code_page);
    if (m_converter) {
      m_mode = FillByteTable(static_cast<iconv_t>(m_converter), m_table) ? Mode::table : Mode::multi_byte;
      if (m_mode == Mode::table) {
        ::iconv_close(static_cast<iconv_t>(m_converter));
        m_converter = nullptr;
        if (code_page == kMazoviaCodePage) {
          for (const auto& [byte, code] : kMazoviaLetters) m_table[byte] = Utf8Character<Character>(code);
        }
      }
      return;
    }
  }
  // No mark, or a page the platform cannot convert: the table is the fallback page's, or
  // Latin-1 when that is not a single-byte page either. Every byte of such text decodes.
  m_mode = Mode::unmarked;
  bool filled = false;
  if (void* fallback = OpenConverter(fallback_code_page)) {
    filled = FillByteTable(static_cast<iconv_t>(fallback), m_table);
    ::iconv_close(static_cast<iconv_t>(fallback));
  }
  for (std::size_t byte = 0; byte < m_table.size(); ++byte) {
    if (!filled) m_table[byte] = Utf8Character<Character>(static_cast<char32_t>(byte));
    m_table[byte].defined = true;
  }
}

TextDecoder::~TextDecoder() {
  if (m_converter) ::iconv_close(static_cast<iconv_t>(m_converter));
}

bool TextDecoder::Decode(std::string_view bytes, std::string& text) {
  // Most text is ASCII, which reads the same in every code page: eight bytes at a time, the last
  // eight of a text of eight or more in one word, overlapping the ones before.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const auto high_bits = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    return (word & kHighBits) != 0;
  };
  std::size_t ascii = 0;
  while (ascii + 8 <= bytes.size() && !high_bits(ascii)) ascii += 8;
  if (ascii + 8 > bytes.size() && bytes.size() >= 8 && !high_bits(bytes.size() - 8)) ascii = bytes.size();
  while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  if (ascii == bytes.size()) {
    // Sized, then copied: cheaper than assign's general case for the short values of a record.
    text.resize(bytes.size());
    std::memmove(text.data(), bytes.data(), bytes.size());
    return true;
  }
  switch (m_mode) {
    case Mode::table: return DecodeByTable(bytes, m_table, text);
    case Mode::multi_byte: return DecodeMultiByte(bytes, text);
    case Mode::utf8: return DecodeUtf8(bytes, text);
    case Mode::unmarked:
      if (IsValidUtf8(bytes)) {
        text.assign(bytes);
        return true;
      }
      return DecodeByTable(bytes, m_table, text);
  }
  return true;
}

bool TextDecoder::DecodeByTable(std::string_view bytes, const ByteTable& table, std::string& text) const {
  text.resize(bytes.size() * 3);
  char* out = text.data();
  bool defined = true;
  for (const char c : bytes) {
    const Character& character = table[static_cast<unsigned char>(c)];
    defined = defined && character.defined;
    out[0] = character.bytes[0];
    if (character.length > 1) {
      out[1] = character.bytes[1];
      if (character.length > 2) out[2] = character.bytes[2];
    }
    out += character.length;
  }
  text.resize(static_cast<std::size_t>(out - text.data()));
  return defined || !m_refuse_undefined;
}

bool TextDecoder::DecodeMultiByte(std::string_view bytes, std::string& text) {
  auto* const converter = static_cast<iconv_t>(m_converter);
  text.clear();
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in_ptr = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    const std::size_t used = text.size();
    text.resize(used + in_left * 4 + 4);
    char* out_ptr = text.data() + used;
    std::size_t out_left = text.size() - used;
    const std::size_t result = ::iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
    text.resize(text.size() - out_left);
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    if (m_refuse_undefined) return false;
    // An undefined or unfinished sequence: its first byte as the character of its number.
    AppendLatin1(text, static_cast<unsigned char>(*in_ptr));
    ++in_ptr;
    --in_left;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  return !m_refuse_undefined || IsValidUtf8(text);
}

bool TextDecoder::DecodeUtf8(std::string_view bytes, std::string& text) const {
  if (IsValidUtf8(bytes)) {
    text.assign(bytes);
    return true;
  }
  if (m_refuse_undefined) return false;
  text.clear();
  // Keep the valid sequences, each stray byte as the character of its number.
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(bytes[start]);
    if (lead >= 0xC0) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length > 1 && length <= bytes.size() - start && IsValidUtf8(bytes.substr(start, length))) {
      text.append(bytes.substr(start, length));
    } else {
      length = 1;
      AppendLatin1(text, lead);
    }
    start += length;
  }
  return true;
}

}  // namespace orvinel::engine
