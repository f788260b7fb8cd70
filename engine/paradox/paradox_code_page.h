#pragma once

#include "engine/paradox/paradox_header.h"

namespace orvinel::engine::paradox {

// The code page a table's names and text values are stored in: the header's code-page word from
// level 4 on; for level-3.x tables, the code page of the language driver named by the sort-order
// byte. 0 when neither tells.
int ParadoxCodePage(const ParadoxHeader& table);

}  // namespace orvinel::engine::paradox
