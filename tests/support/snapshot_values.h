#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/database_snapshot.h"

namespace orvinel::testing {

// Structure values for generator tests, a line each.

engine::TFieldDef Field(std::string name, engine::TFieldType type, std::uint16_t size = 0, bool required = false);
engine::TIndexDef Index(std::string name, const std::vector<std::string>& fields, engine::TIndexOptions options = {});
// A table of a Paradox directory: its fields numbered from 1 in the order given.
engine::TableSnapshot Table(std::string name, std::vector<engine::TFieldDef> fields,
                            std::vector<engine::TIndexDef> indexes = {});
// A link from `table`'s fields to a master's, restricting both updates and deletes unless told.
engine::TableLink DependentLink(std::string name, std::string master_path, std::vector<std::uint16_t> fields,
                                std::vector<std::uint16_t> master_fields, engine::RINTQual update_rule = engine::rintRESTRICT);
// The master entry a snapshot read with masters holds for a listed table, under its name.
engine::MasterSnapshot MasterOf(const engine::TableSnapshot& table);

}  // namespace orvinel::testing
