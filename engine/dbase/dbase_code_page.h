#pragma once

#include <cstdint>
#include <string_view>

namespace orvinel::engine::dbase {

// Code page numbers of a dBASE or FoxPro table's text; 0 when the mark names none we know.

// From the language driver id in byte 29 of the header.
int CodePageOfLanguageDriver(std::uint8_t language_driver);

// From a level-7 language driver name ("DB437US0", "DBWINUS0", "DB866RU0").
int CodePageOfLanguageName(std::string_view name);

// From the text of a .cpg file as GIS tools write it ("1252", "ANSI 1251", "UTF-8", "ISO-8859-1").
int CodePageOfCpgText(std::string_view text);

}  // namespace orvinel::engine::dbase
