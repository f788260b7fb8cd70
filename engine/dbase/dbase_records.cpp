#include "engine/dbase/dbase_records.h"

#include "engine/dbi_errors.h"

namespace orvinel::engine {

std::unique_ptr<RecordReader> OpenDbaseRecords(const std::filesystem::path& dbf_file, const DriverOptions&) {
  throw EDBEngineError(DBIERR_UNKNOWNTBLTYPE, {{"File", dbf_file.string()}}, "records are not read yet");
}

}  // namespace orvinel::engine
