#pragma once

#include <filesystem>
#include <memory>

#include "engine/record_reader.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// Opens the records of the table in `db_file`.
std::unique_ptr<RecordReader> OpenParadoxRecords(const std::filesystem::path& db_file, const DriverOptions& options);

}  // namespace orvinel::engine
