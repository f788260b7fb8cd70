#include "engine/dbase/dbase_code_page.h"


#include <cctype>
#include <string>

#include "common/ascii_text.h"

namespace orvinel::engine::dbase {
namespace {

struct LanguageDriver {
  std::uint8_t id;
  int code_page;
};

constexpr LanguageDriver kLanguageDrivers[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},   {0x09, 437},   {0x0A, 850},
    {0x0B, 437},   {0x0C, 850},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},   {0x11, 437},
    {0x12, 850},   {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},   {0x18, 437},
    {0x19, 437},   {0x1A, 850},   {0x1B, 437},   {0x1C, 863},   {0x1D, 850},   {0x1F, 852},   {0x22, 852},
    {0x23, 852},   {0x24, 860},   {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},   {0x4D, 936},
    {0x4E, 949},   {0x4F, 950},   {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252},  {0x64, 852},
    {0x65, 866},   {0x66, 865},   {0x67, 861},   {0x68, 895},   {0x69, 620},   {0x6A, 737},   {0x6B, 857},
    {0x6C, 863},   {0x78, 950},   {0x79, 949},   {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},
    {0x7E, 1256},  {0x86, 737},   {0x87, 852},   {0x88, 857},   {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
    {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},  {0xCB, 1253},  {0xCC, 1257},
};

constexpr int kUtf8 = 65001;
constexpr int kIsoLatinBase = 28590;  // ISO-8859-n is code page 28590 + n

// The decimal number at the start of `text`, 0 when there is none or it is implausibly long.
int LeadingNumber(std::string_view text) {
  int value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
    if (digits == 5) return 0;
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  return value;
}

}  // namespace

int CodePageOfLanguageDriver(std::uint8_t language_driver) {
  for (const auto& driver : kLanguageDrivers) {
    if (driver.id == language_driver) return driver.code_page;
  }
  return 0;
}

int CodePageOfCpgText(std::string_view text) {
  std::string upper;
  for (const char c : UpperAscii(text)) {
    if (!std::isspace(static_cast<unsigned char>(c))) upper += c;
  }
  if (upper.find("UTF-8") != std::string::npos || upper.find("UTF8") != std::string::npos) return kUtf8;
  if (const auto iso = upper.find("8859"); iso != std::string::npos) {
    std::string_view part = std::string_view(upper).substr(iso + 4);
    if (!part.empty() && (part.front() == '-' || part.front() == '_')) part.remove_prefix(1);
    const int number = LeadingNumber(part);
    return number >= 1 && number <= 16 ? kIsoLatinBase + number : 0;
  }
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(upper[i]))) return LeadingNumber(std::string_view(upper).substr(i));
  }
  return 0;
}

}  // namespace orvinel::engine::dbase
