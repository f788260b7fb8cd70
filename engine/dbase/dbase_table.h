#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/dbase/dbf_header.h"
#include "engine/dbase/index_tag.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

// The tags of the production index a .DBF header flags.
struct DbaseProductionIndex {
  std::vector<dbase::IndexTag> tags;
  bool compound = false;  // a FoxPro .CDX
  std::optional<std::filesystem::path> missing;  // flagged in the header, but not beside the table
};

// What reading a level-7 table needs of the tables its links name (their fields and production
// index), and of itself, kept for the tables read last. A folder's tables link to their
// neighbours, so one run meets each table again and again: as itself and as its neighbours'
// link target. The caller keeps it for one operation, while the files stay as they are.
class DbaseTableParts {
 public:
  struct Parts {
    std::vector<std::uint8_t> head;  // the start of the .DBF as read: header, fields, properties
    dbase::DbfHeader header;
    TextCodePage text_code_page;
    std::vector<TFieldDef> fields;
    std::optional<DbaseProductionIndex> index;  // none when the header flags no production index
  };
  // The kept parts of that table, or none; found ones count as the most recently used.
  std::shared_ptr<const Parts> Find(const std::filesystem::path& dbf_file);
  void Keep(const std::filesystem::path& dbf_file, std::shared_ptr<const Parts> parts);

 private:
  static constexpr std::size_t kKeptTables = 16;
  std::vector<std::pair<std::filesystem::path, std::shared_ptr<const Parts>>> m_recent;  // most recent last
};

// Reads the structure of a dBASE or FoxPro table from its .DBF header and its production index
// (.MDX, or the structural .CDX). Only headers are read. With `parts`, what it reads of this
// table and of linked ones is kept there and taken from there.
TableStructure ReadDbaseTable(const std::filesystem::path& dbf_file, const DriverOptions& options,
                              DbaseTableParts* parts = nullptr);

// The code page of the table's text: a .cpg file beside it names it and wins; otherwise the
// header's mark. 0 when neither names one.
TextCodePage DbfCodePage(const std::filesystem::path& dbf_file, const dbase::DbfHeader& header,
                         const DriverOptions& options);

// The table's fields as its structure reports them: hidden system columns left out, field
// numbers counted over every descriptor.
std::vector<TFieldDef> DbfFieldDefinitions(const dbase::DbfHeader& header, int code_page, const DriverOptions& options);

}  // namespace orvinel::engine
