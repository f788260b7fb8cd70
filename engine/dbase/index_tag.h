#pragma once

#include <string>

namespace orvinel::engine::dbase {

// One tag of a production .MDX or structural .CDX, as the index file describes it.
struct IndexTag {
  std::string name;
  std::string expression;     // the key expression as written
  bool key_is_field = false;  // the file marks the key as one plain field (MDX only)
  bool unique = false;
  bool distinct = false;  // level 7: duplicates rejected (DISTINCT / PRIMARY)
  bool descending = false;
};

}  // namespace orvinel::engine::dbase
