#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/dbase/dbf_header.h"
#include "engine/dbi_types.h"

namespace orvinel::engine::dbase {

// A referential-integrity rule as a level-7 header stores it: it names tags, not fields.
struct Level7Link {
  std::string name;
  bool master = false;  // this table is the parent
  bool update_cascade = false;
  bool delete_cascade = false;
  std::uint16_t field_count = 0;
  std::string other_table;
  std::string this_tag;
  std::string other_tag;
};

struct Level7Properties {
  std::vector<VCHKDesc> checks;  // one per field with a current standard property, in field order
  std::vector<Level7Link> links;  // live rules, in stored order
};

// Reads the field-properties block that follows the descriptors of a level-7 header. `header`
// holds the header's bytes; offsets in errors are file offsets. Values become text as a person
// types them (numbers with ".", dates yyyy-mm-dd, logicals TRUE/FALSE).
Level7Properties ReadLevel7Properties(std::span<const std::uint8_t> header, const DbfHeader& table,
                                      const std::string& file_name, int code_page);

}  // namespace orvinel::engine::dbase
