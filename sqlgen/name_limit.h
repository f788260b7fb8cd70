#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sqlgen/phrase_format.h"
#include "sqlgen/sql_phrases.h"
#include "sqlgen/table_not_writable.h"

namespace orvinel::sqlgen {

// A name of the script that the server does not take: longer than its NameLimit, or of a form its
// section refuses (NameTrailingBlanks, NameEmpty). Names are not changed: a changed name would no
// longer be the one the programs that use the database ask for, so the user renames the table or
// field, or picks another server.
class ENameRefused : public ETableNotWritable {
 public:
  using ETableNotWritable::ETableNotWritable;
};

// The name a phrase gives the object it makes: what the phrase's quoted part holding the first
// argument ("%0") comes to, without its quotes; none when no quoted part holds it.
std::optional<std::string> NameMadeByPhrase(std::string_view phrase, const std::vector<PhraseArg>& args);

// Raises ENameRefused, naming the table and the name, for the first of `names` the section's
// server does not take.
void CheckNames(const std::vector<std::string>& names, const tSQLStrings& phrases, const std::string& server,
                const std::string& table_name);

// Raises ENameRefused naming both tables when two of `table_names` (file names) become the same
// SQL table: the script would create one and fill it with the rows of both.
void CheckDistinctTableNames(const std::vector<std::string>& table_names);

}  // namespace orvinel::sqlgen
