#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/database_snapshot.h"
#include "sqlgen/sql_phrases.h"

namespace orvinel::sqlgen {

// One key or index statement of a table; or, for an index the phrases cannot express (an index
// on an expression has no field list), a comment of the target server saying that it is left out.
struct KeyStatement {
  std::string text;
  bool left_out = false;
  // A comment of the server before the statement: what of the source's index it does not keep.
  std::string note = {};
  // The name the statement gives the server, when it names one.
  std::optional<std::string> made_name = {};
};
using KeyList = std::vector<KeyStatement>;

// Appends one statement per index definition of the table, in their order: the "Primary" phrase
// for the primary index, the "Index" phrase (index name, base name, fields) for the others, or
// IndexOn (IndexComputed) for one whose options or key expression the section writes (see
// tSQLStrings). Where the section has IndexOn, an option of the source it does not keep, and a
// dBASE/FoxPro UNIQUE tag (which the source does not enforce), get a note.
void GenerateSqlIndexes(const engine::TableSnapshot& table, const std::string& base_name, KeyList& key_list,
                        const tSQLStrings& phrases);

// For the documentation: one sentence per secondary index of the table that the source makes
// unique, descending or case-insensitive, or that is on an expression, saying what of it the
// section's server keeps ("Index ByName on PostgreSQL: unique and case-insensitive kept"). None for
// a section without IndexOn, which writes such indexes as plain ones.
std::vector<std::string> KeptIndexNotes(const engine::TableSnapshot& table, const tSQLStrings& phrases,
                                        const std::string& server);

// The text before the first "," of a field list; all of it when it has none.
std::string FirstListedField(const std::string& field_list);

int CountChar(char ch, const std::string& text);

}  // namespace orvinel::sqlgen
