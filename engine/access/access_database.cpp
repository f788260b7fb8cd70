#include "engine/access/access_database.h"

#include <chrono>
#include <cstdio>

#include "engine/access/access_columns.h"
#include "engine/access/access_guard.h"
#include "engine/access/access_layout.h"
#include "engine/access/access_rows.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"

namespace orvinel::engine::access {
namespace {

// Reading a sound file's structure takes milliseconds; a damaged one may loop in the library.
constexpr auto kStructureTimeout = std::chrono::seconds(30);
constexpr std::uint32_t kSystemObjectFlags = 0x80000002;
constexpr const char* kSystemPrefix = "MSys";

bool IsUserTable(const MdbCatalogEntry& entry) {
  const std::string name = entry.object_name;
  return entry.object_type == MDB_TABLE && (static_cast<std::uint32_t>(entry.flags) & kSystemObjectFlags) == 0 &&
         !EqualsIgnoringCase(name.substr(0, 4), kSystemPrefix);
}

const MdbCatalogEntry* CatalogEntry(MdbHandle* handle, unsigned index) {
  return static_cast<const MdbCatalogEntry*>(g_ptr_array_index(handle->catalog, index));
}

// Access allows 255 columns and 32 indexes a table. A definition that claims many more is damaged,
// and the library would allocate an entry for each before reading any.
constexpr unsigned kMostDefinitionEntries = 4096;

// A table's definition with its columns and indexes, or null when the library cannot read it
// whole: on a damaged definition it stops early, leaving fewer columns or indexes (or none) than
// the counts it read, which everything after would trust.
TableDefinition ReadDefinition(MdbCatalogEntry& entry) {
  const QuietStandardError quiet;
  TableDefinition table(mdb_read_table(&entry));
  if (!table || table->num_cols > kMostDefinitionEntries || table->num_idxs > kMostDefinitionEntries ||
      table->num_real_idxs > kMostDefinitionEntries) {
    return {};
  }
  if (mdb_read_columns(table.get()) == nullptr || table->columns == nullptr || table->columns->len != table->num_cols) {
    return {};
  }
  mdb_read_indices(table.get());  // its result says nothing: only the list tells
  if (table->indices == nullptr || table->indices->len != table->num_idxs) return {};
  return table;
}

// Whether a column's fixed or variable storage, and a fixed number's size, are those of its type.
bool StoredAsItsType(const MdbColumn& column) {
  int size = 0;
  switch (column.col_type) {
    case MDB_BOOL: return column.is_fixed != 0;
    case MDB_BYTE: size = 1; break;
    case MDB_INT: size = 2; break;
    case MDB_LONGINT:
    case MDB_FLOAT: size = 4; break;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: size = 8; break;
    case MDB_REPID: size = 16; break;
    case MDB_NUMERIC: size = 17; break;
    case MDB_TEXT:
    case MDB_BINARY:
    case MDB_MEMO:
    case MDB_OLE: return column.is_fixed == 0;
    default: return false;
  }
  return column.is_fixed != 0 && column.col_size == size;
}

std::uint32_t PageWord(const MdbHandle* handle, std::size_t offset) {
  return static_cast<std::uint32_t>(handle->pg_buf[offset] | handle->pg_buf[offset + 1] << 8);
}

// Checks the system catalog's rows the way the library reads them when it lists the objects: every
// slot not marked deleted, split by its own row walk, which trusts the row's offsets. A row that
// would send that walk outside its page is an error; nothing is read from it. False when the
// catalog's definition cannot be read whole.
bool CheckCatalogRows(MdbHandle* handle, const std::filesystem::path& file, const AccessHeader& header) {
  MdbCatalogEntry bootstrap{};
  bootstrap.mdb = handle;
  bootstrap.object_type = MDB_TABLE;
  bootstrap.table_pg = layout::kCatalogPage;
  std::snprintf(bootstrap.object_name, sizeof bootstrap.object_name, "%s", "MSysObjects");
  const TableDefinition catalog = ReadDefinition(bootstrap);
  auto damaged = [&](const std::string& what) {
    return EDBEngineError(DBIERR_FILECORRUPT, {{"File", file.string()}}, what + " of the system catalog is damaged");
  };
  if (!catalog) return false;
  // The library binds the catalog's columns by their type: each must be stored as its type is.
  for (unsigned i = 0; i < catalog->num_cols; ++i) {
    const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(catalog->columns, i));
    if (!StoredAsItsType(*column)) throw damaged("column " + std::string(column->name) + " in the definition");
  }
  const auto page_size = static_cast<std::size_t>(header.page_size);
  const std::uint64_t page_count = FileSize(file) / page_size;
  const auto pages = TablePages(handle, *catalog, page_count);
  if (!pages) throw damaged("the usage map");
  const auto columns = RowColumns(*catalog);
  const std::size_t row_count_offset = static_cast<std::size_t>(handle->fmt->row_count_offset);
  std::vector<RowField> fields;
  for (const std::uint32_t page : *pages) {
    if (mdb_read_pg(handle, page) != static_cast<ssize_t>(page_size) || handle->pg_buf[0] != MDB_PAGE_DATA ||
        PageWord(handle, layout::kDataPageOwnerOffset) != layout::kCatalogPage ||
        PageWord(handle, layout::kDataPageOwnerOffset + 2) != 0) {
      continue;
    }
    const std::uint32_t rows = PageWord(handle, row_count_offset);
    for (std::uint32_t slot = 0; slot < rows && row_count_offset + 4 + 2 * slot <= page_size; ++slot) {
      if (PageWord(handle, row_count_offset + 2 + 2 * slot) & layout::kRowMoved) continue;  // skipped as deleted
      int start = 0;
      size_t length = 0;
      if (mdb_find_row(handle, static_cast<int>(slot), &start, &length) != 0) continue;
      const std::size_t row_start = static_cast<std::size_t>(start) & layout::kRowOffsetMask;
      bool sound = CrackRow({handle->pg_buf, page_size}, row_start, length, header.version == layout::kVersionJet3,
                            columns, catalog->num_var_cols > 0, fields);
      for (const RowField& field : fields) {
        sound = sound && (field.is_null || (field.start <= page_size && field.size <= page_size - field.start));
      }
      if (!sound) throw damaged("page " + std::to_string(page) + ": row " + std::to_string(slot));
    }
  }
  return true;
}

std::string TextValue(const FieldValue& value) {
  return value.kind == FieldValue::Kind::text ? value.text : std::string();
}

}  // namespace

AccessDatabase::AccessDatabase(const std::filesystem::path& file, ProbedFiles* probed) : m_file(file) {
  const auto head = ReadFileHead(file, layout::kHeaderSize);
  m_header = ParseAccessHeader(head, FileSize(file), file.string());
  if (probed == nullptr || !probed->Contains(file)) {
    RunIsolated(
        file,
        [&] {
          AccessDatabase probe(file, Unguarded{});
          probe.ReadWholeStructure();
        },
        kStructureTimeout);
    if (probed != nullptr) probed->Add(file);
  }
  Open();
}

AccessDatabase::AccessDatabase(const std::filesystem::path& file, Unguarded) : m_file(file) {
  const auto head = ReadFileHead(file, layout::kHeaderSize);
  m_header = ParseAccessHeader(head, FileSize(file), file.string());
  Open();
}

AccessDatabase::~AccessDatabase() {
  if (m_handle != nullptr) mdb_close(m_handle);
}

void AccessDatabase::Open() {
  const QuietStandardError quiet;
  m_handle = mdb_open(m_file.c_str(), MDB_NOFLAGS);
  if (m_handle == nullptr) {
    throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", m_file.string()}}, "the database cannot be opened");
  }
  bool catalog_readable = false;
  try {
    catalog_readable = CheckCatalogRows(m_handle, m_file, m_header);
  } catch (...) {
    mdb_close(m_handle);
    m_handle = nullptr;
    throw;
  }
  if (!catalog_readable || mdb_read_catalog(m_handle, MDB_ANY) == nullptr) {
    // Thrown from a constructor, so the destructor will not close the handle.
    mdb_close(m_handle);
    m_handle = nullptr;
    throw EDBEngineError(DBIERR_TBLENCRYPTED, {{"File", m_file.string()}},
                         "page " + std::to_string(layout::kCatalogPage) +
                             ": the system catalog cannot be read; the file is damaged or encrypted with a password");
  }
}

void AccessDatabase::ReadWholeStructure() {
  for (const auto& name : UserTableNames()) {
    const TableDefinition table = ReadTable(name);
    std::vector<std::string> notes;
    DescribeColumns(*table, IsJet3(), notes);
  }
  for (const char* name : {"MSysRelationships", "MSysObjects"}) {
    const TableDefinition table = ReadSystemTable(name);
    if (!table) continue;
    std::vector<std::string> notes;
    const auto columns = DescribeColumns(*table, IsJet3(), notes);
    AccessRows rows(*this, *table);
    FieldValue value;
    while (rows.Next()) {
      for (const auto& column : columns) rows.Read(column, value);
    }
  }
}

bool AccessDatabase::IsJet3() const { return m_header.version == layout::kVersionJet3; }

int AccessDatabase::CodePage() const { return m_handle->f->code_page; }

std::vector<std::string> AccessDatabase::UserTableNames() const {
  std::vector<std::string> names;
  for (unsigned i = 0; i < m_handle->num_catalog; ++i) {
    const MdbCatalogEntry* entry = CatalogEntry(m_handle, i);
    if (IsUserTable(*entry)) names.emplace_back(entry->object_name);
  }
  return names;
}

std::vector<LinkedTable> AccessDatabase::LinkedTables() {
  std::vector<LinkedTable> linked;
  const TableDefinition objects = ReadSystemTable("MSysObjects");
  if (!objects) return linked;
  std::vector<std::string> notes;
  const auto columns = DescribeColumns(*objects, IsJet3(), notes);
  auto find = [&](const char* name) -> const AccessColumn* {
    for (const auto& column : columns) {
      if (column.name == name) return &column;
    }
    return nullptr;
  };
  const AccessColumn* type = find("Type");
  const AccessColumn* name = find("Name");
  const AccessColumn* database = find("Database");
  const AccessColumn* foreign_name = find("ForeignName");
  const AccessColumn* connect = find("Connect");
  if (type == nullptr || name == nullptr) return linked;
  AccessRows rows(*this, *objects);
  FieldValue value;
  while (rows.Next()) {
    rows.Read(*type, value);
    if (value.kind != FieldValue::Kind::integer ||
        (value.integer != layout::kObjectLinkedTable && value.integer != layout::kObjectOdbcLinkedTable)) {
      continue;
    }
    LinkedTable table;
    rows.Read(*name, value);
    table.name = TextValue(value);
    std::string where;
    if (database != nullptr) {
      rows.Read(*database, value);
      where = TextValue(value);
    }
    if (where.empty() && connect != nullptr) {
      rows.Read(*connect, value);
      where = TextValue(value);
    }
    std::string remote = table.name;
    if (foreign_name != nullptr) {
      rows.Read(*foreign_name, value);
      if (!TextValue(value).empty()) remote = TextValue(value);
    }
    table.target = where.empty() ? remote : where + ", table " + remote;
    linked.push_back(std::move(table));
  }
  return linked;
}

TableDefinition AccessDatabase::ReadTable(const std::string& name) const {
  const MdbCatalogEntry* found = nullptr;
  for (unsigned i = 0; i < m_handle->num_catalog && found == nullptr; ++i) {
    const MdbCatalogEntry* entry = CatalogEntry(m_handle, i);
    if (IsUserTable(*entry) && name == entry->object_name) found = entry;
  }
  for (unsigned i = 0; i < m_handle->num_catalog && found == nullptr; ++i) {
    const MdbCatalogEntry* entry = CatalogEntry(m_handle, i);
    if (IsUserTable(*entry) && EqualsIgnoringCase(name, entry->object_name)) found = entry;
  }
  if (found == nullptr) {
    throw EDBEngineError(DBIERR_NOSUCHTABLE, {{"Table", name}, {"File", m_file.string()}});
  }
  TableDefinition table = ReadDefinition(*const_cast<MdbCatalogEntry*>(found));
  if (!table) {
    throw EDBEngineError(DBIERR_FILECORRUPT, {{"Table", name}, {"File", m_file.string()}},
                         "page " + std::to_string(found->table_pg) + ": the table definition cannot be read");
  }
  return table;
}

TableDefinition AccessDatabase::ReadSystemTable(const std::string& name) const {
  for (unsigned i = 0; i < m_handle->num_catalog; ++i) {
    const MdbCatalogEntry* entry = CatalogEntry(m_handle, i);
    if (entry->object_type != MDB_TABLE || name != entry->object_name) continue;
    return ReadDefinition(*const_cast<MdbCatalogEntry*>(entry));
  }
  return {};
}

}  // namespace orvinel::engine::access
