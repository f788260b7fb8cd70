#pragma once

#include <string>
#include <string_view>

namespace orvinel::engine {

// Decodes text stored in a table (names, values) to UTF-8. `code_page` is a DOS/Windows code page
// number (437, 850, 1252 ...); 0 means unknown. Unknown or undecodable text: bytes that form valid
// UTF-8 are taken as such, anything else as Windows-1252. The result is always valid UTF-8.
std::string DecodeText(std::string_view bytes, int code_page);

// The name iconv knows a code page by (1051 is HP Roman-8).
std::string IconvCodePageName(int code_page);

}  // namespace orvinel::engine
