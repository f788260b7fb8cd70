/*
 * Settles once, when a server section is loaded, the choices and defaults that writing rows relies
 * on, and refuses a section that can write none.
 */
#include "sqlgen/data_settings.h"

#include <utility>

#include "sqlgen/data_error.h"

namespace orvinel::sqlgen {

// Keeps references into `loaded`, which must outlive this object. Later initializers read
// `phrases`, so it has to stay declared before them.
DataSettings::DataSettings(const SqlMaps& loaded, int loaded_entries, std::string server_name)
    : maps(loaded),
      phrases(loaded.SqlPhrases),
      entry_count(loaded_entries),
      server(std::move(server_name)),
      copy_mode(!phrases.DataCopy.empty()),
      row_separator(phrases.DataRowSeparator.empty() ? "," : phrases.DataRowSeparator),
      true_text(phrases.BooleanTrue.empty() ? "TRUE" : phrases.BooleanTrue),
      false_text(phrases.BooleanFalse.empty() ? "FALSE" : phrases.BooleanFalse) {
  // DataCopy wins when a section has both phrases.
  if (!copy_mode && phrases.DataInsert.empty()) {
    throw EDataError("The section [" + server + "] of SQL Maps.txt has no data phrases (DataInsert or DataCopy): "
                     "no data script can be written for " + server + ".");
  }
  if (!phrases.DataControlText.empty()) control_text = CompileFormat(phrases.DataControlText);
}

}  // namespace orvinel::sqlgen
