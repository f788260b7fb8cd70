#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/line_list.h"

namespace orvinel::testing {

// What a server's catalog says of one table, in a form every server can be read into. Lists of
// names are joined by "|".
struct ColumnFacts {
  std::string name;
  std::string type;
  bool not_null = false;
  std::string default_value;  // canonical: see CanonicalValue
};

struct ForeignKeyFacts {
  std::string fields;
  std::string master;
  std::string master_fields;
  std::string update_rule;  // CASCADE, RESTRICT, NO ACTION
  std::string delete_rule;
  auto operator<=>(const ForeignKeyFacts&) const = default;
};

struct TableFacts {
  std::vector<ColumnFacts> columns;
  std::string primary_key;
  std::vector<ForeignKeyFacts> foreign_keys;  // sorted
  std::map<std::string, std::string> indexes;  // name -> IndexText
  int checks = 0;
};

using Catalog = std::map<std::string, TableFacts>;

// One part of an index key as the catalogs are read into: the column's name, or "(expression)" for
// another expression; followed by " nocase" where the server folds the column's letter case, and
// " desc" where it is descending.
std::string IndexKeyPart(const std::string& column, bool nocase, bool descending);
// An index: "unique " for one that refuses duplicate keys, then its parts joined by "|".
std::string IndexText(bool unique, const std::vector<std::string>& parts);

// One line per fact, for comparing with readable differences.
LineList Describe(const Catalog& catalog);

// A default value as catalogs show it, made comparable: "DEFAULT " and casts ("::text") dropped,
// quotes removed, booleans as 1 and 0, numbers in one notation.
std::string CanonicalValue(std::string text);

}  // namespace orvinel::testing
