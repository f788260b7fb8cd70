#pragma once

#include <string>
#include <string_view>

namespace orvinel {

// The text of a name before its first "."; the whole name when it has none.
std::string ExtractBaseName(std::string_view name);

// The part of a path after its last "/", the separator of this system ("\" and ":" are ordinary
// characters of a name here).
std::string ExtractFileName(std::string_view path);

}  // namespace orvinel
