#include "engine/paradox/paradox_code_page.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace orvinel::engine::paradox {
namespace {

struct SortOrderCodePage {
  std::uint8_t sort_order;
  int code_page;
};

// Paradox's own language drivers for level-3.x tables. The same byte can mean another driver in
// level-4+ tables, which carry their code page in the header instead.
constexpr std::array<SortOrderCodePage, 18> kLevel3Drivers = {{
    {0x00, 850},  // ascii
    {0x0D, 852},  // czech
    {0x16, 437},  // SPANISH
    {0x4A, 737},  // grcp437
    {0x54, 850},  // intl850
    {0x7D, 862},  // hebrew
    {0x82, 865},  // nordan
    {0x8F, 852},  // polish
    {0xA6, 437},  // thai
    {0xB1, 852},  // hun852dc
    {0xB7, 437},  // intl
    {0xC0, 866},  // cyrr
    {0xC6, 857},  // turk
    {0xD0, 861},  // iceland
    {0xE2, 867},  // cskamen
    {0xE6, 865},  // nordan40
    {0xF0, 437},  // swedfin
    {0xFC, 852},  // slovene
}};

// HP Roman-8 has no Windows code page number; iconv knows it under IBM's number.
constexpr int kRoman8 = 1051;
constexpr int kWindowsLatin1 = 1252;

}  // namespace

TextCodePage ParadoxTextCodePage(const ParadoxHeader& table, const DriverOptions& options) {
  if (options.code_page != 0) return {options.code_page, "the setting"};
  if (table.HasExtension() && table.code_page != 0) return {table.code_page, "the header's code page"};
  // The Roman-8 sort order names its own character set.
  if (table.sort_order_name == "BLROM800") return {kRoman8, "the sort order BLROM800"};
  for (const auto& driver : kLevel3Drivers) {
    if (driver.sort_order != table.sort_order) continue;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", table.sort_order);
    return {driver.code_page, std::string("the sort order byte ") + byte};
  }
  return {kWindowsLatin1, "the default for tables that name none"};
}

}  // namespace orvinel::engine::paradox
