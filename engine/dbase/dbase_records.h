#pragma once

#include <filesystem>
#include <memory>

#include "engine/record_reader.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// Opens the records of the table in `dbf_file`.
std::unique_ptr<RecordReader> OpenDbaseRecords(const std::filesystem::path& dbf_file, const DriverOptions& options);

}  // namespace orvinel::engine
