#pragma once

#include <string>
#include <vector>

#include "engine/field_types.h"
#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// One type line of a server section: which field type it maps, and how.
struct tTypeMap {
  std::string TypeName;       // a name of FieldTypeNames, matched exactly
  std::string SqlType;        // the column type; "%d" takes the size (two: precision and scale)
  bool UsesNullPhrase = false;  // the third field is not empty: the column gets a null phrase
  std::string DefaultFormat;  // turns a value of this type into script text ("'%s'")
  std::string DataFormat;     // turns a row's value into script text where DefaultFormat does not suit
};

// Room for the "{FieldTypes}" line and 49 type lines; a longer section makes the map grow.
constexpr std::size_t kTypeMapEntries = 50;

// What the loaded server section holds. The program keeps one for its whole life: a load assigns
// what its section holds and leaves everything else as an earlier load left it.
struct SqlMaps {
  tSQLStrings SqlPhrases;
  std::vector<tTypeMap> TypeMap = std::vector<tTypeMap>(kTypeMapEntries);
};

// The type line of entries 1 to entry_count - 1 that maps this field type; the last one in file
// order when several do. Null when none does.
const tTypeMap* FindTypeLine(const SqlMaps& maps, int entry_count, engine::TFieldType type);

}  // namespace orvinel::sqlgen
