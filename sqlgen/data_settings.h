#pragma once

#include <string>

#include "sqlgen/sql_literals.h"
#include "sqlgen/sql_maps.h"

namespace orvinel::sqlgen {

// What the data script takes from a loaded server section, beyond the phrases themselves.
struct DataSettings {
  // `loaded_entries` as LoadSqlMaps returned it. Raises EDataError naming `server_name` when the
  // section has no data phrases.
  DataSettings(const SqlMaps& loaded, int loaded_entries, std::string server_name);

  const SqlMaps& maps;
  const tSQLStrings& phrases;
  int entry_count;
  std::string server;
  bool copy_mode;              // rows as COPY lines (DataCopy), not INSERT statements
  std::string row_separator;   // DataRowSeparator, "," without it
  ValueFormat control_text;    // DataControlText, when the section has it
  std::string true_text;       // a logical value as the section writes it
  std::string false_text;
};

}  // namespace orvinel::sqlgen
