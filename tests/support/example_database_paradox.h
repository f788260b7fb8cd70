#pragma once

#include <filesystem>
#include <vector>

#include "tests/support/paradox_writer.h"

namespace orvinel::testing {

// The Paradox tables of the bundled sample database: a small order entry (customers, orders,
// items, parts, vendors, employees) that uses every Paradox field type, single-field, composite,
// case-insensitive and descending secondary indexes, validity checks of every kind and
// referential integrity with both update rules.
std::vector<ParadoxTableFixture> ParadoxExampleTables();

void WriteParadoxExamples(const std::filesystem::path& directory);

}  // namespace orvinel::testing
