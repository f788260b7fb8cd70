#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace orvinel::engine::paradox {

// Which member of a table family a header belongs to; each carries a different variable part.
enum class ParadoxFileKind { table, primary_index, secondary_index };

struct ParadoxFieldDescriptor {
  std::uint8_t type = 0;
  std::uint8_t size = 0;       // the size byte as stored
  std::string name;            // raw bytes in the table's code page; empty in .PX files
  std::uint16_t number = 0;    // entry of the field-number list; 0 when the file has none
};

// The header of one .DB, .PX or .Xnn/.XGn file, validated against the bytes the file holds.
struct ParadoxHeader {
  std::string file_name;
  std::uint16_t record_size = 0;
  std::uint16_t header_size = 0;
  std::uint8_t file_type = 0;
  std::uint8_t block_size_kib = 0;
  std::uint32_t record_count = 0;
  std::uint16_t blocks_in_file = 0;
  std::uint16_t first_data_block = 0;
  std::uint32_t encryption = 0;  // the key of an encrypted file; 0 = not encrypted
  std::uint8_t first_indexed_field = 0;
  std::uint16_t key_field_count = 0;
  std::uint8_t sort_order = 0;
  std::uint8_t change_count = 0;
  std::uint8_t version_id = 0;
  std::uint8_t index_flags = 0;
  int code_page = 0;  // 0 when the header records none (level 3.x, or not set)
  std::vector<ParadoxFieldDescriptor> fields;
  bool has_field_numbers = false;
  std::string sort_order_name;  // empty when the header has none
  std::string index_name;       // raw bytes; .XGn files only

  bool HasExtension() const;    // level 4 and later: the block at 0x58 with the code page
};

// Reads the header of `file` (only its first bytes) and checks every count and offset in it.
// Raises EDBEngineError (DBIERR_HEADERCORRUPT) naming the file for anything out of place.
ParadoxHeader ReadParadoxHeader(const std::filesystem::path& file, ParadoxFileKind kind);

// The same for bytes already read (the file's first bytes); `file_name` names them in errors.
ParadoxHeader ParseParadoxHeader(std::span<const std::uint8_t> bytes, const std::string& file_name,
                                 ParadoxFileKind kind);

}  // namespace orvinel::engine::paradox
