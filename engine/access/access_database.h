#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/access/access_guard.h"
#include "engine/access/access_header.h"
#include "engine/access/libmdb.h"

namespace orvinel::engine::access {

// A table definition read by the C library, with its columns and indexes.
struct TableDefinitionDeleter {
  void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};
using TableDefinition = std::unique_ptr<MdbTableDef, TableDefinitionDeleter>;

// A table of the file that only points at a table elsewhere.
struct LinkedTable {
  std::string name;
  std::string target;  // the other database (or ODBC connection) and the table's name there
};

// An Access database file opened read-only through the C library. Opening checks the first page
// ourselves, lets a child process read the whole structure first (so that a damaged file cannot
// take the program down; once while the file is unchanged, as far as `probed` remembers: without
// it, every time), and reads the catalog. Every failure is EDBEngineError naming the file.
class AccessDatabase {
 public:
  AccessDatabase(const std::filesystem::path& file, ProbedFiles* probed);
  ~AccessDatabase();
  AccessDatabase(const AccessDatabase&) = delete;
  AccessDatabase& operator=(const AccessDatabase&) = delete;

  const std::filesystem::path& File() const { return m_file; }
  const AccessHeader& Header() const { return m_header; }
  bool IsJet3() const;
  int CodePage() const;
  MdbHandle* Handle() const { return m_handle; }
  // The whole pages the file holds.
  std::uint64_t PageCount() const { return m_page_count; }

  // The user tables (no system tables, no linked tables), in catalog order.
  std::vector<std::string> UserTableNames() const;
  // The tables linked from elsewhere, in catalog order.
  std::vector<LinkedTable> LinkedTables();
  // The named user table (letter case ignored when no exact match), its columns and indexes
  // read. Raises DBIERR_NOSUCHTABLE naming the file and the table when there is none.
  TableDefinition ReadTable(const std::string& name) const;
  // A system table by name, or null when the file has none of that name.
  TableDefinition ReadSystemTable(const std::string& name) const;

 private:
  struct Unguarded {};
  AccessDatabase(const std::filesystem::path& file, Unguarded);
  void Open();
  // Everything a structure read can touch, for the guarded first reading.
  void ReadWholeStructure();

  std::filesystem::path m_file;
  AccessHeader m_header;
  MdbHandle* m_handle = nullptr;
  std::uint64_t m_page_count = 0;
};

}  // namespace orvinel::engine::access
