#include "tests/support/access_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace orvinel::test {
namespace {

constexpr std::size_t kJet3PageSize = 2048;
constexpr std::size_t kPageSize = 4096;

// The definition page's bytes from 0x18 are stored RC4-encrypted with a fixed key (126 bytes in
// Jet 3, 128 later); in the clear they hold the code page, the page encryption key (0: none) and
// the sort order.
constexpr std::size_t kHeaderKeyStart = 0x18;
constexpr std::uint32_t kHeaderKey = 0x6B39DAC7;
constexpr std::size_t kCodePageOffset = 0x3C;
constexpr std::size_t kJet4SortOrderOffset = 0x6E;
constexpr std::uint16_t kWindows1252 = 1252;
constexpr std::uint16_t kGeneralSortOrder = 0x0409;

// Data and long-value pages: type, a constant 1, free space, owner (table definition page or
// "LVAL"), a write stamp, the row count, then one offset a row; rows fill the page from its end.
constexpr std::uint8_t kDataPage = 0x01;
constexpr std::uint8_t kTableDefinitionPage = 0x02;
constexpr std::size_t kRowCountOffset = 12;

// Jet 4 table definition.
constexpr std::size_t kDefinitionLengthOffset = 8;
constexpr std::size_t kTagOffset = 12;
constexpr std::uint32_t kStructureTag = 1625;
constexpr std::size_t kRowsOffset = 16;
constexpr std::size_t kTableTypeOffset = 40;
constexpr std::size_t kMaxColumnsOffset = 41;
constexpr std::size_t kVarColumnsOffset = 43;
constexpr std::size_t kColumnCountOffset = 45;
constexpr std::size_t kIndexCountOffset = 47;
constexpr std::size_t kRealIndexCountOffset = 51;
constexpr std::size_t kUsageMapOffset = 55;
constexpr std::size_t kFreeSpaceMapOffset = 59;
constexpr std::uint8_t kUserTable = 0x4E;
constexpr std::uint8_t kSystemTable = 0x53;
constexpr std::size_t kColumnsOffset = 63;
constexpr std::uint8_t kFixedColumn = 0x01;
constexpr std::uint8_t kNullableColumn = 0x02;
// Indexes: an entry of counts per index with columns in front of the columns; after the column
// names each such index's column list (ten slots of column number and order), then an entry per
// index (its number, its kind) and the index names.
constexpr std::size_t kRealIndexCountsSize = 12;
constexpr std::size_t kIndexColumnSlots = 10;
constexpr std::uint32_t kNoIndexColumn = 0xFFFF;
constexpr std::uint8_t kAscending = 0x01;
constexpr std::uint8_t kUniqueIndex = 0x01;
constexpr std::size_t kIndexEntrySize = 28;
constexpr std::size_t kIndexNumberOffset = 4;
constexpr std::size_t kIndexColumnsEntryOffset = 8;
constexpr std::size_t kIndexKindOffset = 23;

// Long values: a length with the storage kind in its top bits, a page-and-row pointer, 4 bytes
// unused, then (stored in the row) the value.
constexpr std::uint32_t kLongValueInline = 0x80000000;
constexpr std::uint32_t kLongValueSinglePage = 0x40000000;
constexpr std::size_t kLongValueInlineMaximum = 64;
constexpr std::size_t kLongValuePartMaximum = 3000;

constexpr std::uint32_t kCatalogPage = 2;
constexpr std::uint32_t kUsageMapPage = 3;
constexpr std::uint32_t kFirstTablePage = 4;
constexpr std::uint32_t kCatalogSystemFlags = 0x80000002;
constexpr std::uint16_t kCatalogTableType = 1;
constexpr std::uint16_t kLinkedTableType = 6;
constexpr std::uint32_t kLinkIdBase = 0x00100000;
constexpr std::uint32_t kQueryIdBase = 0x00200000;
constexpr std::uint16_t kQueryType = 5;
constexpr std::size_t kCatalogPropertiesColumn = 8;
// Property lists: a signature, then chunks (a 4-byte length counting its 6-byte head, a 2-byte
// kind): the names, then one list for the table and one for each column that has properties.
constexpr std::string_view kPropertySignature{"MR2\0", 4};
constexpr std::uint16_t kPropertyNames = 0x80;
constexpr std::uint16_t kTableProperties = 0x00;
constexpr std::uint16_t kColumnProperties = 0x01;
constexpr std::uint8_t kPropertyTextType = 0x0A;
constexpr std::size_t kCatalogTypeColumn = 3;
constexpr std::size_t kCatalogDatabaseColumn = 5;
constexpr std::size_t kCatalogForeignNameColumn = 6;

void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  Put16(bytes, offset, value);
  Put16(bytes, offset + 2, value >> 16);
}

void Append16(std::string& bytes, std::uint32_t value) { bytes += AccessLittleEndian(value, 2); }
void Append32(std::string& bytes, std::uint32_t value) { bytes += AccessLittleEndian(value, 4); }

void EncryptHeader(std::vector<std::uint8_t>& page, std::size_t length) {
  std::array<std::uint8_t, 256> state{};
  for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < state.size(); ++i) {
    j = static_cast<std::uint8_t>(j + state[i] + static_cast<std::uint8_t>(kHeaderKey >> (8 * (i % 4))));
    std::swap(state[i], state[j]);
  }
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  for (std::size_t i = 0; i < length; ++i) {
    x = static_cast<std::uint8_t>(x + 1);
    y = static_cast<std::uint8_t>(y + state[x]);
    std::swap(state[x], state[y]);
    page[kHeaderKeyStart + i] ^= state[static_cast<std::uint8_t>(state[x] + state[y])];
  }
}

std::vector<std::uint8_t> DefinitionPage(std::uint8_t version, std::size_t page_size) {
  std::vector<std::uint8_t> page(page_size, 0);
  page[1] = 0x01;
  const char* signature = version >= 2 ? "Standard ACE DB" : "Standard Jet DB";
  std::memcpy(page.data() + 4, signature, std::strlen(signature) + 1);
  page[0x14] = version;
  Put16(page, kCodePageOffset, kWindows1252);
  if (version > 0) Put16(page, kJet4SortOrderOffset, kGeneralSortOrder);
  EncryptHeader(page, version == 0 ? 126 : 128);
  return page;
}

// A page that holds rows: a table's data, long values, or usage maps.
class RowPage {
 public:
  explicit RowPage(std::uint32_t owner) : m_bytes(kPageSize, 0) {
    m_bytes[0] = kDataPage;
    m_bytes[1] = 0x01;
    Put32(m_bytes, 4, owner);
    Update();
  }

  bool Fits(std::size_t size) const { return m_top >= size + kRowCountOffset + 2 + 2 * (m_rows + 1); }

  // Returns the row's number on the page.
  std::uint32_t Add(const std::string& row) {
    if (!Fits(row.size())) throw std::logic_error("an Access fixture row does not fit on a page");
    m_top -= row.size();
    std::memcpy(m_bytes.data() + m_top, row.data(), row.size());
    Put16(m_bytes, kRowCountOffset + 2 + 2 * m_rows, static_cast<std::uint32_t>(m_top));
    ++m_rows;
    Update();
    return m_rows - 1;
  }

  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

 private:
  void Update() {
    Put16(m_bytes, kRowCountOffset, m_rows);
    Put16(m_bytes, 2, static_cast<std::uint32_t>(m_top - (kRowCountOffset + 2 + 2 * m_rows)));
  }

  std::vector<std::uint8_t> m_bytes;
  std::size_t m_top = kPageSize;
  std::uint32_t m_rows = 0;
};

constexpr std::uint32_t kLongValueOwner = 'L' | 'V' << 8 | 'A' << 16 | static_cast<std::uint32_t>('L') << 24;

std::uint32_t Pointer(std::uint32_t page, std::uint32_t row) { return page << 8 | row; }

bool IsLong(AccessType type) { return type == AccessType::memo || type == AccessType::ole; }

std::uint16_t FixedSize(AccessType type) {
  switch (type) {
    case AccessType::byte: return 1;
    case AccessType::integer: return 2;
    case AccessType::long_integer:
    case AccessType::single: return 4;
    case AccessType::currency:
    case AccessType::double_:
    case AccessType::large_number:
    case AccessType::date_time: return 8;
    default: return 0;  // a boolean lives in the null mask
  }
}

bool IsFixed(AccessType type) { return FixedSize(type) > 0 || type == AccessType::boolean; }

// Where each column's value goes in a row.
struct ColumnPlace {
  std::uint16_t fixed_offset = 0;
  std::uint16_t var_index = 0;
};

struct TableLayout {
  std::vector<ColumnPlace> places;
  std::uint16_t fixed_size = 0;
  std::uint16_t var_columns = 0;
};

TableLayout Layout(const AccessTableFixture& table) {
  TableLayout layout;
  for (const auto& column : table.columns) {
    ColumnPlace place;
    if (IsFixed(column.type)) {
      place.fixed_offset = layout.fixed_size;
      layout.fixed_size = static_cast<std::uint16_t>(layout.fixed_size + FixedSize(column.type));
    } else {
      place.var_index = layout.var_columns++;
    }
    layout.places.push_back(place);
  }
  return layout;
}

// All pages of the file: the first `reserved` ones set whole (or left blank), then pages of rows;
// rows go to the current page of their kind until it is full.
class Pages {
 public:
  explicit Pages(std::size_t reserved) : m_reserved(reserved), m_pages(reserved) {}

  std::uint32_t AddRow(std::uint32_t owner, std::size_t& current, const std::string& row) {
    if (current == 0 || !m_pages[current]->Fits(row.size())) {
      m_pages.push_back(std::make_unique<RowPage>(owner));
      current = m_pages.size() - 1;
    }
    return Pointer(static_cast<std::uint32_t>(current), m_pages[current]->Add(row));
  }

  void Set(std::size_t page, std::vector<std::uint8_t> bytes) { m_reserved.at(page) = std::move(bytes); }

  std::vector<std::uint8_t> File() const {
    std::vector<std::uint8_t> file;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
      const auto& bytes = i < m_reserved.size() ? m_reserved[i] : m_pages[i]->Bytes();
      file.insert(file.end(), bytes.begin(), bytes.end());
      file.resize(kPageSize * (i + 1), 0);
    }
    return file;
  }

 private:
  std::vector<std::vector<std::uint8_t>> m_reserved;
  std::vector<std::unique_ptr<RowPage>> m_pages;
};

// The 12-byte reference to a memo or OLE value, with the value when it is short.
std::string LongValue(Pages& pages, std::size_t& lval_page, const std::string& value) {
  std::string field;
  const auto length = static_cast<std::uint32_t>(value.size());
  if (value.size() <= kLongValueInlineMaximum) {
    Append32(field, length | kLongValueInline);
    Append32(field, 0);
    Append32(field, 0);
    return field + value;
  }
  if (value.size() <= kLongValuePartMaximum) {
    Append32(field, length | kLongValueSinglePage);
    Append32(field, pages.AddRow(kLongValueOwner, lval_page, value));
    Append32(field, 0);
    return field;
  }
  // Each part leads with the pointer to the next; written last part first.
  std::uint32_t next = 0;
  const std::size_t parts = (value.size() + kLongValuePartMaximum - 1) / kLongValuePartMaximum;
  for (std::size_t part = parts; part-- > 0;) {
    std::string row;
    Append32(row, next);
    row += value.substr(part * kLongValuePartMaximum, kLongValuePartMaximum);
    lval_page = 0;  // one part a page
    next = pages.AddRow(kLongValueOwner, lval_page, row);
  }
  Append32(field, length);
  Append32(field, next);
  Append32(field, 0);
  return field;
}

std::string Row(const AccessTableFixture& table, const TableLayout& layout, const std::vector<AccessValue>& values,
                Pages& pages, std::size_t& lval_page) {
  if (values.size() != table.columns.size()) throw std::logic_error("an Access fixture row has the wrong width");
  std::string row;
  Append16(row, static_cast<std::uint32_t>(table.columns.size()));
  std::string fixed(layout.fixed_size, '\0');
  std::vector<std::string> var(layout.var_columns);
  std::string null_mask((table.columns.size() + 7) / 8, '\0');
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const auto& column = table.columns[i];
    const auto& value = values[i];
    if (!value) continue;
    const bool present = column.type != AccessType::boolean || (*value)[0] != 0;
    if (present) null_mask[i / 8] = static_cast<char>(null_mask[i / 8] | 1 << (i % 8));
    if (FixedSize(column.type) > 0) {
      if (value->size() != FixedSize(column.type)) throw std::logic_error("an Access fixture value has the wrong size");
      fixed.replace(layout.places[i].fixed_offset, value->size(), *value);
    } else if (!IsFixed(column.type)) {
      var[layout.places[i].var_index] = IsLong(column.type) ? LongValue(pages, lval_page, *value) : *value;
    }
  }
  row += fixed;
  if (layout.var_columns > 0) {
    std::vector<std::uint32_t> offsets;
    for (const auto& data : var) {
      offsets.push_back(static_cast<std::uint32_t>(row.size()));
      row += data;
    }
    Append16(row, static_cast<std::uint32_t>(row.size()));  // the end of the variable data
    for (auto offset = offsets.rbegin(); offset != offsets.rend(); ++offset) Append16(row, *offset);
    Append16(row, layout.var_columns);
  }
  return row + null_mask;
}

std::uint32_t RealIndexCount(const AccessTableFixture& table) {
  return static_cast<std::uint32_t>(std::count_if(table.indexes.begin(), table.indexes.end(), [](const auto& index) {
    return index.kind != AccessIndexKind::relationship;
  }));
}

std::uint32_t ColumnNumber(const AccessTableFixture& table, const std::string& name) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (table.columns[i].name == name) return static_cast<std::uint32_t>(i);
  }
  throw std::logic_error("an Access fixture index names no column of its table: " + name);
}

// The column lists of the indexes with columns, then every index's entry and name. Indexes with
// columns are numbered first, in list order; a relationship's index gets a number after them.
std::string IndexBlocks(const AccessTableFixture& table) {
  std::string lists;
  std::string entries;
  std::string names;
  std::uint32_t real_number = 0;
  std::uint32_t other_number = RealIndexCount(table);
  for (const auto& index : table.indexes) {
    const bool has_columns = index.kind != AccessIndexKind::relationship;
    if (index.columns.size() > kIndexColumnSlots) throw std::logic_error("an Access fixture index has too many columns");
    const std::uint32_t number = has_columns ? real_number++ : other_number++;
    if (has_columns) {
      Append32(lists, 0);
      for (std::size_t slot = 0; slot < kIndexColumnSlots; ++slot) {
        Append16(lists, slot < index.columns.size() ? ColumnNumber(table, index.columns[slot]) : kNoIndexColumn);
        lists += static_cast<char>(slot < index.columns.size() ? kAscending : 0);
      }
      Append32(lists, 0);  // usage map
      Append32(lists, 0);  // first index page: none written
      Append32(lists, 0);
      lists += static_cast<char>(index.unique || index.kind == AccessIndexKind::primary ? kUniqueIndex : 0);
      lists += std::string(5, '\0');
    }
    std::string entry(kIndexEntrySize, '\0');
    entry.replace(kIndexNumberOffset, 4, AccessLittleEndian(number, 4));
    entry.replace(kIndexColumnsEntryOffset, 4, AccessLittleEndian(number, 4));
    entry[kIndexKindOffset] = static_cast<char>(index.kind);
    entries += entry;
    const std::string name = AccessText(index.name);
    Append16(names, static_cast<std::uint32_t>(name.size()));
    names += name;
  }
  return lists + entries + names;
}

std::vector<std::uint8_t> DefinitionOf(const AccessTableFixture& table, const TableLayout& layout, std::uint8_t type,
                                       std::uint32_t usage_map) {
  std::vector<std::uint8_t> page(kColumnsOffset, 0);
  page[0] = kTableDefinitionPage;
  page[1] = 0x01;
  Put32(page, kTagOffset, kStructureTag);
  Put32(page, kRowsOffset, static_cast<std::uint32_t>(table.rows.size()));
  page[kTableTypeOffset] = type;
  const auto columns = static_cast<std::uint32_t>(table.columns.size());
  Put16(page, kMaxColumnsOffset, columns);
  Put16(page, kVarColumnsOffset, layout.var_columns);
  Put16(page, kColumnCountOffset, columns);
  Put32(page, kIndexCountOffset, static_cast<std::uint32_t>(table.indexes.size()));
  Put32(page, kRealIndexCountOffset, RealIndexCount(table));
  Put32(page, kUsageMapOffset, usage_map);
  Put32(page, kFreeSpaceMapOffset, usage_map);  // pages with free space: only writers read it
  std::string blocks(kRealIndexCountsSize * RealIndexCount(table), '\0');
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    const auto& column = table.columns[i];
    const bool fixed = IsFixed(column.type);
    blocks += static_cast<char>(column.type);
    Append32(blocks, kStructureTag);
    Append16(blocks, static_cast<std::uint32_t>(i));  // number
    Append16(blocks, layout.places[i].var_index);
    Append16(blocks, static_cast<std::uint32_t>(i));  // id
    Append16(blocks, column.type == AccessType::text || column.type == AccessType::memo ? kGeneralSortOrder : 0);
    Append16(blocks, 0);
    blocks += static_cast<char>(fixed ? kFixedColumn | kNullableColumn : kNullableColumn);
    blocks += '\0';
    Append32(blocks, 0);
    Append16(blocks, layout.places[i].fixed_offset);
    Append16(blocks, fixed ? FixedSize(column.type) : column.size);
  }
  for (const auto& column : table.columns) {
    const std::string name = AccessText(column.name);
    Append16(blocks, static_cast<std::uint32_t>(name.size()));
    blocks += name;
  }
  blocks += IndexBlocks(table);
  Append16(blocks, 0xFFFF);  // no long-value columns' page lists
  page.insert(page.end(), blocks.begin(), blocks.end());
  if (page.size() > kPageSize) throw std::logic_error("an Access fixture table definition does not fit on a page");
  Put32(page, kDefinitionLengthOffset, static_cast<std::uint32_t>(page.size() - kDefinitionLengthOffset));
  Put16(page, 2, static_cast<std::uint32_t>(kPageSize - page.size()));
  page.resize(kPageSize, 0);
  return page;
}

// The table's Description properties as the catalog's property lists hold them; none without any.
AccessValue DescriptionProperties(const AccessTableFixture& table) {
  const bool any = !table.description.empty() ||
                   std::any_of(table.columns.begin(), table.columns.end(),
                               [](const AccessColumnFixture& column) { return !column.description.empty(); });
  if (!any) return std::nullopt;
  const auto chunk = [](std::uint16_t kind, const std::string& body) {
    return AccessLittleEndian(6 + body.size(), 4) + AccessLittleEndian(kind, 2) + body;
  };
  // One list: its length, the owner's name, then the one property (name number 0).
  const auto list = [](const std::string& owner, const std::string& description) {
    const std::string value = AccessText(description);
    const std::string property = AccessLittleEndian(8 + value.size(), 2) + std::string(1, '\0') +
                                 std::string(1, static_cast<char>(kPropertyTextType)) + AccessLittleEndian(0, 2) +
                                 AccessLittleEndian(value.size(), 2) + value;
    const std::string name = AccessText(owner);
    const std::string body = AccessLittleEndian(name.size(), 2) + name + property;
    return AccessLittleEndian(4 + body.size(), 4) + body;
  };
  const std::string name = AccessText("Description");
  std::string lists = std::string(kPropertySignature) + chunk(kPropertyNames, AccessLittleEndian(name.size(), 2) + name);
  if (!table.description.empty()) lists += chunk(kTableProperties, list("", table.description));
  for (const auto& column : table.columns) {
    if (!column.description.empty()) lists += chunk(kColumnProperties, list(column.name, column.description));
  }
  return lists;
}

// `system`: how many of the tables, at the end of the list, are system tables.
AccessTableFixture Catalog(const std::vector<AccessTableFixture>& tables, std::size_t system,
                           const std::vector<AccessLinkFixture>& links, const std::vector<AccessQueryFixture>& queries) {
  AccessTableFixture catalog;
  catalog.name = "MSysObjects";
  catalog.columns = {{"Id", AccessType::long_integer},   {"ParentId", AccessType::long_integer},
                     {"Name", AccessType::text, 510},     {"Type", AccessType::integer},
                     {"Flags", AccessType::long_integer}, {"Database", AccessType::memo},
                     {"ForeignName", AccessType::text, 510}, {"Connect", AccessType::memo},
                     {"LvProp", AccessType::ole}};
  auto entry = [](std::uint32_t page, const std::string& name, std::uint32_t flags) {
    return std::vector<AccessValue>{AccessLittleEndian(page, 4), AccessLittleEndian(0, 4), AccessText(name),
                                    AccessLittleEndian(kCatalogTableType, 2), AccessLittleEndian(flags, 4),
                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  };
  catalog.rows.push_back(entry(kCatalogPage, catalog.name, kCatalogSystemFlags));
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const bool is_system = i >= tables.size() - system;
    catalog.rows.push_back(
        entry(kFirstTablePage + static_cast<std::uint32_t>(i), tables[i].name, is_system ? kCatalogSystemFlags : 0));
    catalog.rows.back()[kCatalogPropertiesColumn] = DescriptionProperties(tables[i]);
  }
  for (std::size_t i = 0; i < queries.size(); ++i) {
    auto row = entry(kQueryIdBase + static_cast<std::uint32_t>(i), queries[i].name, 0);
    row[kCatalogTypeColumn] = AccessLittleEndian(kQueryType, 2);
    catalog.rows.push_back(std::move(row));
  }
  for (std::size_t i = 0; i < links.size(); ++i) {
    // A link's Id names no page of this file.
    auto row = entry(kLinkIdBase + static_cast<std::uint32_t>(i), links[i].name, 0);
    row[kCatalogTypeColumn] = AccessLittleEndian(kLinkedTableType, 2);
    row[kCatalogDatabaseColumn] = AccessText(links[i].database);
    row[kCatalogForeignNameColumn] = AccessText(links[i].foreign_name);
    catalog.rows.push_back(std::move(row));
  }
  return catalog;
}

// A usage map of the first kind: 0, the first page it covers, then a bit a page.
std::string UsageMap(const std::vector<std::uint32_t>& data_pages) {
  std::string map(1, '\0');
  const std::uint32_t first = data_pages.empty() ? 0 : data_pages.front();
  Append32(map, first);
  std::string bits(data_pages.empty() ? 1 : (data_pages.back() - first) / 8 + 1, '\0');
  for (const auto page : data_pages) bits[(page - first) / 8] = static_cast<char>(bits[(page - first) / 8] | 1 << ((page - first) % 8));
  return map + bits;
}

AccessTableFixture RelationshipsTable(const std::vector<AccessRelationshipFixture>& relationships) {
  AccessTableFixture table;
  table.name = "MSysRelationships";
  table.columns = {{"ccolumn", AccessType::long_integer},          {"grbit", AccessType::long_integer},
                   {"icolumn", AccessType::long_integer},          {"szColumn", AccessType::text, 128},
                   {"szObject", AccessType::text, 128},            {"szReferencedColumn", AccessType::text, 128},
                   {"szReferencedObject", AccessType::text, 128},  {"szRelationship", AccessType::text, 128}};
  for (const auto& relationship : relationships) {
    if (relationship.columns.size() != relationship.referenced_columns.size()) {
      throw std::logic_error("an Access fixture relationship pairs lists of different lengths");
    }
    const auto count = static_cast<std::uint32_t>(relationship.columns.size());
    for (std::uint32_t i = 0; i < count; ++i) {
      table.rows.push_back({AccessLittleEndian(count, 4), AccessLittleEndian(relationship.flags, 4),
                            AccessLittleEndian(i, 4), AccessText(relationship.columns[i]),
                            AccessText(relationship.table), AccessText(relationship.referenced_columns[i]),
                            AccessText(relationship.referenced_table), AccessText(relationship.name)});
    }
  }
  return table;
}

AccessTableFixture QueriesTable(const std::vector<AccessQueryFixture>& queries) {
  AccessTableFixture table;
  table.name = "MSysQueries";
  table.columns = {{"Attribute", AccessType::byte},      {"Expression", AccessType::memo},
                   {"Flag", AccessType::integer},        {"Name1", AccessType::text, 510},
                   {"Name2", AccessType::text, 510},     {"ObjectId", AccessType::long_integer}};
  for (std::size_t i = 0; i < queries.size(); ++i) {
    for (const auto& part : queries[i].parts) {
      const auto text = [](const std::string& value) -> AccessValue {
        if (value.empty()) return std::nullopt;
        return AccessText(value);
      };
      table.rows.push_back({AccessLittleEndian(part.attribute, 1), text(part.expression),
                            AccessLittleEndian(static_cast<std::uint16_t>(part.flag), 2), text(part.name1),
                            text(part.name2), AccessLittleEndian(kQueryIdBase + i, 4)});
    }
  }
  return table;
}

}  // namespace

std::vector<std::uint8_t> AccessFirstPages(std::uint8_t version) {
  const std::size_t page_size = version == 0 ? kJet3PageSize : kPageSize;
  auto bytes = DefinitionPage(version, page_size);
  bytes.resize(page_size * (kCatalogPage + 1), 0);
  return bytes;
}

std::vector<std::uint8_t> AccessDatabase(std::uint8_t version, const std::vector<AccessTableFixture>& tables,
                                         const std::vector<AccessRelationshipFixture>& relationships,
                                         const std::vector<AccessLinkFixture>& links,
                                         const std::vector<AccessQueryFixture>& queries) {
  if (version == 0) throw std::logic_error("the Access fixture writer writes Jet 4 and later only");
  std::vector<AccessTableFixture> listed = tables;
  if (!relationships.empty()) listed.push_back(RelationshipsTable(relationships));
  if (!queries.empty()) listed.push_back(QueriesTable(queries));
  std::vector<AccessTableFixture> all = {Catalog(listed, listed.size() - tables.size(), links, queries)};
  all.insert(all.end(), listed.begin(), listed.end());
  Pages pages(kFirstTablePage + listed.size());
  pages.Set(0, DefinitionPage(version, kPageSize));
  RowPage maps(0);
  for (std::size_t t = 0; t < all.size(); ++t) {
    const auto& table = all[t];
    const auto layout = Layout(table);
    const std::uint32_t definition_page = t == 0 ? kCatalogPage : kFirstTablePage + static_cast<std::uint32_t>(t - 1);
    std::size_t data_page = 0;
    std::size_t lval_page = 0;
    std::vector<std::uint32_t> data_pages;
    for (const auto& values : table.rows) {
      const std::string row = Row(table, layout, values, pages, lval_page);
      const std::uint32_t pointer = pages.AddRow(definition_page, data_page, row);
      if (data_pages.empty() || data_pages.back() != pointer >> 8) data_pages.push_back(pointer >> 8);
    }
    const std::uint32_t map_row = maps.Add(UsageMap(data_pages));
    pages.Set(definition_page, DefinitionOf(table, layout, t == 0 ? kSystemTable : kUserTable,
                                            Pointer(kUsageMapPage, map_row)));
  }
  pages.Set(kUsageMapPage, maps.Bytes());
  return pages.File();
}

std::vector<std::uint8_t> AccessShopDatabase() {
  const auto id = [](std::uint64_t value) -> AccessValue { return AccessLittleEndian(value, 4); };
  AccessTableFixture customers;
  customers.name = "Customers";
  customers.description = "People who buy";
  customers.columns = {{"Id", AccessType::long_integer},
                       {"Name", AccessType::text, 80, "Full name, as it's printed"},
                       {"City", AccessType::text, 60}};
  customers.rows = {{id(1), AccessText("Ann"), AccessText("Oslo")}, {id(2), AccessText("Bob"), AccessText("Rome")}};
  customers.indexes = {{"PrimaryKey", {"Id"}, AccessIndexKind::primary}};
  AccessTableFixture orders;
  orders.name = "Orders";
  orders.columns = {{"OrderId", AccessType::long_integer}, {"CustomerId", AccessType::long_integer},
                    {"Amount", AccessType::double_, 0, "Total in euros"}};
  orders.rows = {{id(10), id(1), AccessDouble(5.5)}, {id(11), id(2), AccessDouble(12)}, {id(12), id(1), AccessDouble(30)}};
  orders.indexes = {{"PrimaryKey", {"OrderId"}, AccessIndexKind::primary}};

  constexpr std::uint8_t kType = 0, kParameter = 2, kFlags = 3, kTable = 5, kColumn = 6, kJoin = 7, kWhere = 8;
  constexpr std::int16_t kSelect = 1, kDelete = 5, kSelectStar = 1, kInnerJoin = 1;
  const std::vector<AccessQueryFixture> queries = {
      {"Big orders",
       {{kType, kSelect},
        {kTable, 0, "", "Orders"},
        {kColumn, 0, "Orders.OrderId"},
        {kColumn, 0, "[Orders].[Amount]"},
        {kWhere, 0, "Orders.Amount > 10"}}},
      {"Customer orders",
       {{kType, kSelect},
        {kTable, 0, "", "Customers", "c"},
        {kTable, 0, "", "Orders", "o"},
        {kColumn, 0, "c.Name", "Customer"},
        {kColumn, 0, "o.Amount"},
        {kJoin, kInnerJoin, "c.Id = o.CustomerId", "c", "o"},
        {kWhere, 0, "c.City <> \"Nowhere's\""}}},
      {"Orders of",
       {{kType, kSelect},
        {kParameter, 4, "", "Which customer"},
        {kFlags, kSelectStar},
        {kTable, 0, "", "Orders"},
        {kWhere, 0, "CustomerId = [Which customer]"}}},
      {"Clear orders", {{kType, kDelete}, {kTable, 0, "", "Orders"}, {kColumn, 0, "Orders.*"}, {kWhere, 0, "Amount < 1"}}},
      {"Shouted names", {{kType, kSelect}, {kTable, 0, "", "Customers"}, {kColumn, 0, "UCase(Name)", "Shouted"}}},
      {"Form pick",
       {{kType, kSelect}, {kTable, 0, "", "Customers"}, {kColumn, 0, "Name"}, {kWhere, 0, "Id = Forms!Pick!CustomerId"}}},
      {"~sq_cPick~sq_cCustomer", {{kType, kSelect}, {kTable, 0, "", "Customers"}, {kColumn, 0, "Name"}}},
  };
  return AccessDatabase(2, {customers, orders}, {}, {}, queries);
}

std::string AccessText(const std::string& ascii) {
  std::string text;
  for (const char c : ascii) {
    text += c;
    text += '\0';
  }
  return text;
}

std::string AccessLittleEndian(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>(value >> (8 * i));
  return text;
}

std::string AccessDouble(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return AccessLittleEndian(bits, 8);
}

}  // namespace orvinel::test
