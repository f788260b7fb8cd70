#pragma once

#include <cstdint>
#include <string_view>

namespace orvinel::engine::dbase {

// Code page numbers of a dBASE or FoxPro table's text; 0 when the mark names none we know.

// From the language driver id in byte 29 of the header.
int CodePageOfLanguageDriver(std::uint8_t language_driver);

// A level-7 table names its language driver: see CodePageOfLanguageName.

// From the text of a .cpg file as GIS tools write it ("1252", "ANSI 1251", "UTF-8", "ISO-8859-1").
int CodePageOfCpgText(std::string_view text);

}  // namespace orvinel::engine::dbase
