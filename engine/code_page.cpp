#include "engine/code_page.h"

#include <iconv.h>

#include <cerrno>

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

// Converts with iconv; false when the converter is unknown or a byte has no character.
bool Convert(std::string_view bytes, const std::string& from, std::string& out) {
  iconv_t converter = ::iconv_open("UTF-8", from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(bytes);
  out.assign(input.size() * 4 + 4, '\0');
  char* in_ptr = input.data();
  std::size_t in_left = input.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = ::iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
  ::iconv_close(converter);
  if (result == static_cast<std::size_t>(-1)) return false;
  out.resize(out.size() - out_left);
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

}  // namespace

std::string IconvCodePageName(int code_page) { return IconvName(code_page); }

std::string DecodeText(std::string_view bytes, int code_page) {
  if (code_page > 0) {
    std::string decoded;
    if (Convert(bytes, IconvName(code_page), decoded) && IsValidUtf8(decoded)) return decoded;
  }
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return FromWindows1252(bytes);
}

}  // namespace orvinel::engine
