#include "engine/access/access_database.h"

#include <chrono>
#include <cstdio>
#include <optional>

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

// The bytes a table definition spends at least on each entry, names left empty: the header before
// the first entry, a column (its entry and its name's length), an index with columns (its entry
// among the counts, its column list) and an index of any kind (its entry and its name's length).
struct DefinitionSizes {
  std::size_t header;
  std::size_t column;
  std::size_t real_index;
  std::size_t index;
};
constexpr DefinitionSizes kJet3Definition{43, 18 + 1, 8 + 39, 20 + 1};
constexpr DefinitionSizes kJet4Definition{63, 25 + 2, 12 + 52, 28 + 2};
// A definition goes on over further pages, each linked from the one before at this offset, its
// entries after the first 8 bytes.
constexpr std::size_t kDefinitionNextPageOffset = 4;
constexpr std::size_t kDefinitionPageHeader = 8;

// The bytes of the definition that starts on `first_page`: that page and those linked after it
// that are definition pages (a loop ends once every page of the file was counted).
std::uint64_t DefinitionBytes(MdbHandle* handle, std::uint32_t first_page, std::uint64_t page_count) {
  const auto page_size = static_cast<std::size_t>(handle->fmt->pg_size);
  const auto* page = static_cast<const std::uint8_t*>(handle->alt_pg_buf);
  std::uint64_t bytes = 0;
  std::uint32_t next = first_page;
  for (std::uint64_t pages = 0; next != 0 && next < page_count && pages < page_count; ++pages) {
    if (mdb_read_alt_pg(handle, next) != static_cast<ssize_t>(page_size) || page[0] != MDB_PAGE_TABLE) break;
    bytes += pages == 0 ? page_size : page_size - kDefinitionPageHeader;
    next = static_cast<std::uint32_t>(page[kDefinitionNextPageOffset] | page[kDefinitionNextPageOffset + 1] << 8 |
                                      page[kDefinitionNextPageOffset + 2] << 16 |
                                      static_cast<std::uint32_t>(page[kDefinitionNextPageOffset + 3]) << 24);
  }
  return bytes;
}

// Why a definition's counts of columns and indexes cannot be true, or nothing when they fit in
// its pages: the library walks that many entries through them.
std::optional<std::string> CountsBeyondDefinition(MdbHandle* handle, const MdbTableDef& table, std::uint64_t page_count) {
  const auto page = static_cast<std::uint32_t>(table.entry->table_pg);
  const auto page_size = static_cast<std::uint64_t>(handle->fmt->pg_size);
  const std::uint64_t offset = std::uint64_t{page} * page_size;
  const struct {
    std::uint64_t count;
    const char* singular;
    const char* plural;
  } counts[] = {{table.num_cols, "column", "columns"},
                {table.num_idxs, "index", "indexes"},
                {table.num_real_idxs, "index with columns", "indexes with columns"}};
  for (const auto& count : counts) {
    if (count.count > kMostDefinitionEntries) {
      return AtOffset(offset, "the definition on page " + std::to_string(page) + " claims " +
                                  CountOf(count.count, count.singular, count.plural) + ", more than the " +
                                  std::to_string(kMostDefinitionEntries) + " a table can have");
    }
  }
  const DefinitionSizes& sizes = IS_JET3(handle) ? kJet3Definition : kJet4Definition;
  const std::uint64_t needed = sizes.header + table.num_cols * sizes.column + table.num_real_idxs * sizes.real_index +
                               table.num_idxs * sizes.index;
  const std::uint64_t held = DefinitionBytes(handle, page, page_count);
  if (needed <= held) return std::nullopt;
  return AtOffset(offset, "the definition on page " + std::to_string(page) + " claims " +
                              CountOf(table.num_cols, "column", "columns") + " and " +
                              CountOf(table.num_idxs, "index", "indexes") + " (" + std::to_string(table.num_real_idxs) +
                              " with columns), which need " + std::to_string(needed) + " bytes; its pages hold " +
                              std::to_string(held));
}

// A table's definition with its columns and indexes, or null when the library cannot read it
// whole: on a damaged definition it stops early, leaving fewer columns or indexes (or none) than
// the counts it read, which everything after would trust. Then `failure` holds what explains it,
// to follow the caller's sentence (" (libmdb: its words)"), or nothing.
TableDefinition ReadDefinition(MdbCatalogEntry& entry, std::uint64_t page_count, std::string& failure) {
  const LibraryMessages messages;
  failure.clear();
  TableDefinition table(mdb_read_table(&entry));
  if (!table) {
    failure = messages.Explain("");
    return {};
  }
  if (auto beyond = CountsBeyondDefinition(entry.mdb, *table, page_count)) {
    failure = " (" + *beyond + ")";
    return {};
  }
  if (mdb_read_columns(table.get()) == nullptr || table->columns == nullptr || table->columns->len != table->num_cols) {
    failure = messages.Explain("");
    return {};
  }
  mdb_read_indices(table.get());  // its result says nothing: only the list tells
  if (table->indices == nullptr || table->indices->len != table->num_idxs) {
    failure = messages.Explain("");
    return {};
  }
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
// would send that walk outside its page is an error; nothing is read from it. False, with what
// explains it in `failure` (see ReadDefinition), when the catalog's definition cannot be read whole.
bool CheckCatalogRows(MdbHandle* handle, const std::filesystem::path& file, const AccessHeader& header,
                      std::uint64_t page_count, std::string& failure) {
  MdbCatalogEntry bootstrap{};
  bootstrap.mdb = handle;
  bootstrap.object_type = MDB_TABLE;
  bootstrap.table_pg = layout::kCatalogPage;
  std::snprintf(bootstrap.object_name, sizeof bootstrap.object_name, "%s", "MSysObjects");
  const TableDefinition catalog = ReadDefinition(bootstrap, page_count, failure);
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
  const auto pages = TablePages(handle, *catalog, page_count);
  if (!pages) throw damaged("the usage map");
  const auto columns = RowColumns(*catalog);
  const std::size_t row_count_offset = static_cast<std::size_t>(handle->fmt->row_count_offset);
  std::vector<RowField> fields;
  for (const std::uint32_t page : *pages) {
    std::string unread;  // a page that cannot be read holds none of the catalog's rows
    if (!ReadLibraryPage(handle, page, page_count, unread) || handle->pg_buf[0] != MDB_PAGE_DATA ||
        PageWord(handle, layout::kDataPageOwnerOffset) != layout::kCatalogPage ||
        PageWord(handle, layout::kDataPageOwnerOffset + 2) != 0) {
      continue;
    }
    const std::uint32_t rows = PageWord(handle, row_count_offset);
    if (rows > layout::MostRowSlots(page_size, row_count_offset)) {
      throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", file.string()}},
                           AtOffset(std::uint64_t{page} * page_size,
                                    "the system catalog's " + RowCountBeyondPage(page, rows, page_size, row_count_offset)));
    }
    for (std::uint32_t slot = 0; slot < rows; ++slot) {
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
  m_page_count = FileSize(m_file) / m_header.page_size;
  const LibraryMessages messages;
  m_handle = mdb_open(m_file.c_str(), MDB_NOFLAGS);
  if (m_handle == nullptr) {
    throw EDBEngineError(DBIERR_FILECORRUPT, {{"File", m_file.string()}},
                         messages.Explain("the database cannot be opened"));
  }
  bool catalog_readable = false;
  std::string failure;
  try {
    catalog_readable = CheckCatalogRows(m_handle, m_file, m_header, m_page_count, failure);
  } catch (...) {
    mdb_close(m_handle);
    m_handle = nullptr;
    throw;
  }
  if (catalog_readable && mdb_read_catalog(m_handle, MDB_ANY) == nullptr) {
    catalog_readable = false;
    failure = messages.Explain("");
  }
  if (!catalog_readable) {
    // Thrown from a constructor, so the destructor will not close the handle.
    mdb_close(m_handle);
    m_handle = nullptr;
    throw EDBEngineError(DBIERR_TBLENCRYPTED, {{"File", m_file.string()}},
                         "page " + std::to_string(layout::kCatalogPage) +
                             ": the system catalog cannot be read; the file is damaged or encrypted with a password" +
                             failure);
  }
}

void AccessDatabase::ReadWholeStructure() {
  for (const auto& name : UserTableNames()) {
    const TableDefinition table = ReadTable(name);
    std::vector<std::string> notes;
    DescribeColumns(*table, IsJet3(), notes);
  }
  for (const char* name : {"MSysRelationships", "MSysObjects", "MSysQueries"}) {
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
  std::string failure;
  TableDefinition table = ReadDefinition(*const_cast<MdbCatalogEntry*>(found), m_page_count, failure);
  if (!table) {
    throw EDBEngineError(DBIERR_FILECORRUPT, {{"Table", name}, {"File", m_file.string()}},
                         "page " + std::to_string(found->table_pg) + ": the table definition cannot be read" + failure);
  }
  return table;
}

TableDefinition AccessDatabase::ReadSystemTable(const std::string& name) const {
  for (unsigned i = 0; i < m_handle->num_catalog; ++i) {
    const MdbCatalogEntry* entry = CatalogEntry(m_handle, i);
    if (entry->object_type != MDB_TABLE || name != entry->object_name) continue;
    std::string failure;  // a damaged system table reads as none
    return ReadDefinition(*const_cast<MdbCatalogEntry*>(entry), m_page_count, failure);
  }
  return {};
}

}  // namespace orvinel::engine::access
