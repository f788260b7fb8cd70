#include "engine/ascii/ascii_records.h"

#include "engine/dbi_errors.h"

namespace orvinel::engine {

std::unique_ptr<RecordReader> OpenAsciiRecords(const std::filesystem::path& txt_file, const DriverOptions&) {
  throw EDBEngineError(DBIERR_UNKNOWNTBLTYPE, {{"File", txt_file.string()}}, "records are not read yet");
}

}  // namespace orvinel::engine
