#pragma once

#include <stdexcept>
#include <string>

#include "common/line_list.h"
#include "sqlgen/sql_phrases.h"
#include "sqlgen/table_not_writable.h"

namespace orvinel::sqlgen {

// A name of the script is longer than the server's NameLimit. Names are not shortened: a shortened
// name would no longer be the one the programs that use the database ask for, so the user renames
// the table or field, or picks another server.
class ENameTooLong : public ETableNotWritable {
 public:
  using ETableNotWritable::ETableNotWritable;
};

// Raises ENameTooLong for the first name between the quote characters of FieldMask in `lines`
// (the script of table `table_name`) that is longer than the section's NameLimit.
void CheckNameLengths(const LineList& lines, const tSQLStrings& phrases, const std::string& server,
                      const std::string& table_name);

}  // namespace orvinel::sqlgen
