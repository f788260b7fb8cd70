#pragma once

#include <cstdint>
#include <vector>

namespace orvinel::test {

// The first pages of an Access file: a database definition page with the Jet or ACE signature of
// `version` (0 Jet 3, 1 Jet 4, 2 and up ACE), then empty pages up to and including the system
// catalog's page 2. Enough for the checks made before the library reads a file, and a start for
// damage tests and fuzz seeds; the catalog itself is left empty.
std::vector<std::uint8_t> AccessFirstPages(std::uint8_t version);

}  // namespace orvinel::test
