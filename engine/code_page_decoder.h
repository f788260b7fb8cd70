#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvinel::engine {

// Turns text values of one code page into UTF-8, value after value, with the setup done once:
// single-byte code pages through a 256-entry table, others through one converter kept open.
class CodePageDecoder {
 public:
  // `code_page` as DecodeText takes it; 0 = unknown: valid UTF-8 is taken as such, anything else
  // as Windows-1252 (whose five unused bytes become the C1 controls), so every value decodes.
  explicit CodePageDecoder(int code_page);
  ~CodePageDecoder();
  CodePageDecoder(const CodePageDecoder&) = delete;
  CodePageDecoder& operator=(const CodePageDecoder&) = delete;

  // Replaces `out` with the UTF-8 form of `bytes`, keeping its capacity. False when a byte (or
  // sequence) has no character in the code page; `out` is then unspecified.
  bool Decode(std::string_view bytes, std::string& out);

  int CodePage() const { return m_code_page; }

 private:
  struct Utf8Char {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;  // 0: the byte has no character
  };

  bool DecodeMultiByte(std::string_view bytes, std::string& out);

  int m_code_page;
  bool m_unknown = false;
  void* m_converter = nullptr;  // iconv_t of a multi-byte code page
  std::array<Utf8Char, 256> m_table{};
};

}  // namespace orvinel::engine
