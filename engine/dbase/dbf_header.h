#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvinel::engine::dbase {

// One field descriptor of a .DBF header, undecoded.
struct DbfFieldDescriptor {
  std::string raw_name;  // bytes as stored, cut at the first zero
  char type = ' ';
  std::uint16_t width = 0;  // FoxPro/Clipper character fields may exceed 255
  std::uint8_t decimals = 0;
  bool system_column = false;  // Visual FoxPro hidden column such as _NullFlags
  std::uint8_t flags = 0;      // Visual FoxPro field flags (system, nullable, binary, autoincrement)
  std::size_t offset = 0;      // of the descriptor in the file
};

enum class DbfFamily { dbase, foxpro, visual_foxpro };

// What the fixed part of a .DBF header says.
struct DbfHeader {
  std::uint8_t version = 0;
  DbfFamily family = DbfFamily::dbase;
  bool level7 = false;
  bool production_index = false;  // MDX (dBASE) or structural CDX (FoxPro) flagged
  std::uint8_t language_driver = 0;
  std::string language_name;  // level 7 only
  std::uint16_t header_length = 0;
  std::uint32_t record_count = 0;     // as the header states it
  std::uint16_t record_length = 0;    // the deletion flag and the fields
  std::size_t first_record = 0;       // offset of record 1: the header length (dBASE II: a fixed 521)
  std::vector<DbfFieldDescriptor> fields;
  // Level 7: the bytes between the descriptor end and the header length (the properties block).
  std::size_t properties_offset = 0;
  std::size_t properties_size = 0;
  // Visual FoxPro: the database container the table belongs to, as its header names it (empty for
  // a free table), and whether the table is itself a container.
  std::string backlink;
  bool database_container = false;
};

// Reads the header at the start of `bytes` (the file's first bytes, at least the header length).
// A header that is cut short or does not hold together raises EDBEngineError naming `file_name`.
DbfHeader ReadDbfHeader(std::span<const std::uint8_t> bytes, const std::string& file_name);

}  // namespace orvinel::engine::dbase
