#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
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

// What reading a table needs of the tables its links name, and of itself, kept for one operation
// so that each table's files are read once, whichever role meets the table first: a folder's
// tables link to their neighbours, so one run meets each table as itself and as its neighbours'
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
  // One tag of a production index with the field numbers of its key.
  struct TagKey {
    std::string name;
    std::string expression;
    std::vector<std::uint16_t> fields;  // empty when the key is not a list of the table's fields
  };
  // What a level-7 link needs of the table it names: small, so it is kept for every table read.
  struct LinkKeys {
    std::optional<std::filesystem::path> missing_index;  // the production index flagged but missing
    std::vector<TagKey> tags;
  };
  enum class Role { itself, link_target };

  // The kept parts of that table, or none. Parts read for a link wait for the table's own read;
  // from then on they count among the tables read last.
  std::shared_ptr<const Parts> Find(const std::filesystem::path& dbf_file, Role role);
  void Keep(const std::filesystem::path& dbf_file, std::shared_ptr<const Parts> parts, Role role);
  // The keys of a table whose parts were read in this operation; null for any other.
  std::shared_ptr<const LinkKeys> FindKeys(const std::filesystem::path& dbf_file) const;
  void KeepKeys(const std::filesystem::path& dbf_file, std::shared_ptr<const LinkKeys> keys);

 private:
  void KeepRecent(const std::filesystem::path& dbf_file, std::shared_ptr<const Parts> parts);

  static constexpr std::size_t kKeptTables = 16;
  std::deque<std::pair<std::filesystem::path, std::shared_ptr<const Parts>>> m_recent;  // most recent last
  std::map<std::string, std::shared_ptr<const Parts>> m_waiting;  // by path: read for a link only
  std::map<std::string, std::shared_ptr<const LinkKeys>> m_keys;  // by path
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
