#include "engine/paradox/paradox_records.h"

#include "engine/dbi_errors.h"

namespace orvinel::engine {

std::unique_ptr<RecordReader> OpenParadoxRecords(const std::filesystem::path& db_file, const DriverOptions&) {
  throw EDBEngineError(DBIERR_UNKNOWNTBLTYPE, {{"File", db_file.string()}}, "records are not read yet");
}

}  // namespace orvinel::engine
