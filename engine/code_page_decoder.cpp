/*
 * Decodes text of one code page to UTF-8 by one of two routes, chosen once in the constructor. A
 * multi-byte page keeps an iconv converter open in m_converter; any other page converts each of
 * the 256 bytes once into m_table and closes its converter. Decode then tells the routes apart by
 * whether m_converter is null.
 */
#include "engine/code_page_decoder.h"

#include <iconv.h>

#include <cstring>

#include "common/utf8.h"
#include "engine/code_page.h"

namespace orvinel::engine {
namespace {

constexpr int kWindows1252 = 1252;
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// A page listed here cannot go through the table, which converts each byte alone and so cannot
// hold a character made of several bytes.
bool IsMultiByte(int code_page) {
  switch (code_page) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 54936:
    case 65001: return true;
    default: return false;
  }
}

}  // namespace

CodePageDecoder::CodePageDecoder(int code_page) : m_code_page(code_page) {
  m_unknown = code_page <= 0;
  const std::string name = IconvCodePageName(m_unknown ? kWindows1252 : code_page);
  iconv_t converter = ::iconv_open("UTF-8", name.c_str());
  if (converter == kNoConverter) {
    // A code page this system cannot convert: read its text as an unknown one.
    m_unknown = true;
    converter = ::iconv_open("UTF-8", IconvCodePageName(kWindows1252).c_str());
  }
  if (!m_unknown && IsMultiByte(code_page)) {
    m_converter = converter;
    return;
  }
  for (int byte = 0; byte < 256; ++byte) {
    char input = static_cast<char>(byte);
    char* in = &input;
    std::size_t in_left = 1;
    Utf8Char& entry = m_table[static_cast<std::size_t>(byte)];
    char* out = entry.bytes.data();
    std::size_t out_left = entry.bytes.size();
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (converter != kNoConverter && ::iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1)) {
      // iconv lowers out_left by what it wrote: 0x80 in Windows-1252 becomes the three bytes E2 82
      // AC, leaving 1 of 4, so the length is 3.
      entry.length = static_cast<std::uint8_t>(entry.bytes.size() - out_left);
    } else if (m_unknown) {
      // Windows-1252 leaves five bytes unused; text of an unknown code page keeps them as C1 controls.
      entry.bytes = {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
      // Byte 0x81 becomes C2 81, two bytes. For a known code page neither branch runs, and the
      // length stays 0 to mark the byte as having no character.
      entry.length = byte < 0x80 ? 1 : 2;
      if (byte < 0x80) entry.bytes[0] = static_cast<char>(byte);
    }
  }
  if (converter != kNoConverter) ::iconv_close(converter);
}

CodePageDecoder::~CodePageDecoder() {
  if (m_converter != nullptr) ::iconv_close(static_cast<iconv_t>(m_converter));
}

bool CodePageDecoder::Decode(std::string_view bytes, std::string& out) {
  if (m_converter != nullptr) return DecodeMultiByte(bytes, out);
  std::size_t ascii = 0;
  while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  // A known page must not take the UTF-8 shortcut: its bytes may form valid UTF-8 by chance and
  // still mean other characters.
  if (ascii == bytes.size() || (m_unknown && IsValidUtf8(bytes))) {
    out.assign(bytes);
    return true;
  }
  // Each table entry is copied whole (four bytes) and then counted at its length.
  out.resize(bytes.size() * 4);
  char* end = out.data();
  std::memcpy(end, bytes.data(), ascii);
  end += ascii;
  for (std::size_t i = ascii; i < bytes.size(); ++i) {
    const Utf8Char& entry = m_table[static_cast<unsigned char>(bytes[i])];
    if (entry.length == 0) return false;
    // The fixed four-byte copy stays inside `out`: it has four bytes per input byte, and no entry
    // moves `end` by more than four.
    std::memcpy(end, entry.bytes.data(), entry.bytes.size());
    end += entry.length;
  }
  out.resize(static_cast<std::size_t>(end - out.data()));
  return true;
}

bool CodePageDecoder::DecodeMultiByte(std::string_view bytes, std::string& out) {
  auto converter = static_cast<iconv_t>(m_converter);
  ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
  out.resize(bytes.size() * 4 + 4);
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* result = out.data();
  std::size_t out_left = out.size();
  // A sequence cut off at the end of the value counts as a failure too, just like an invalid one.
  if (::iconv(converter, &in, &in_left, &result, &out_left) == static_cast<std::size_t>(-1)) return false;
  out.resize(out.size() - out_left);
  return IsValidUtf8(out);
}

}  // namespace orvinel::engine
