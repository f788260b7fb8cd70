#pragma once

#include <filesystem>
#include <memory>

#include "engine/record_reader.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// Opens the records of the table in `txt_file`.
std::unique_ptr<RecordReader> OpenAsciiRecords(const std::filesystem::path& txt_file, const DriverOptions& options);

}  // namespace orvinel::engine
