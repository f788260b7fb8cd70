#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvinel::engine::access {

// What the first page of an Access file says about it.
struct AccessHeader {
  std::uint8_t version = 0;  // layout::kVersionJet3 ...
  std::uint32_t page_size = 0;
  std::string format;  // "Jet 3 (Access 97)" ...
};

// Checks the database definition page of a file of `file_size` bytes before anything else reads
// the file: the page type, the Jet or ACE signature, a known version, and room for the pages up to
// the system catalog. Raises EDBEngineError naming the file and the offset otherwise.
AccessHeader ParseAccessHeader(std::span<const std::uint8_t> bytes, std::uint64_t file_size, const std::string& file_name);

}  // namespace orvinel::engine::access
