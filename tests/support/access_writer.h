#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvinel::test {

// The first pages of an Access file: a database definition page with the Jet or ACE signature of
// `version` (0 Jet 3, 1 Jet 4, 2 and up ACE), then empty pages up to and including the system
// catalog's page 2. Enough for the checks made before the library reads a file, and a start for
// damage tests and fuzz seeds; the catalog itself is left empty.
std::vector<std::uint8_t> AccessFirstPages(std::uint8_t version);

// Column type codes as a Jet 4 table definition stores them.
enum class AccessType : std::uint8_t {
  boolean = 0x01,
  byte = 0x02,
  integer = 0x03,
  long_integer = 0x04,
  currency = 0x05,
  single = 0x06,
  double_ = 0x07,
  date_time = 0x08,
  binary = 0x09,
  text = 0x0A,
  ole = 0x0B,
  memo = 0x0C,
  large_number = 0x13,  // 8-byte signed integer
};

struct AccessColumnFixture {
  std::string name;  // ASCII
  AccessType type;
  std::uint16_t size = 0;  // bytes, for text and binary columns (two a character for text)
  std::string description = {};  // its Description property (ASCII), none when empty
};

// A value as the row stores it: little-endian bytes of a fixed column's type, UTF-16LE for text
// and memo, raw bytes for binary and OLE; a boolean is 1 byte, 0 or 1. A memo or OLE value up to
// 64 bytes is stored in its row, up to 3,000 bytes on one long-value page, longer ones across a
// chain of such pages.
using AccessValue = std::optional<std::string>;

enum class AccessIndexKind : std::uint8_t { plain = 0, primary = 1, relationship = 2 };

// An index of the table definition. A relationship's index names no columns: Access finds them
// in the relationship of the same name.
struct AccessIndexFixture {
  std::string name;  // ASCII
  std::vector<std::string> columns;  // names of the table's columns, exactly as they are spelled
  AccessIndexKind kind = AccessIndexKind::plain;
  bool unique = false;  // a primary key is unique whatever this says
};

struct AccessTableFixture {
  std::string name;  // ASCII
  std::vector<AccessColumnFixture> columns;
  std::vector<std::vector<AccessValue>> rows;
  std::vector<AccessIndexFixture> indexes = {};
  std::string description = {};  // its Description property (ASCII), none when empty
};

// A row group of the system relationships table: `table` (`columns`) refers to
// `referenced_table` (`referenced_columns`); names are written as given, letter case included.
struct AccessRelationshipFixture {
  std::string name;
  std::string table;
  std::vector<std::string> columns;
  std::string referenced_table;
  std::vector<std::string> referenced_columns;
  std::uint32_t flags = 0;  // grbit: 0x02 not enforced, 0x100 cascading updates, 0x1000 deletes
};

// A table that lives in another database file, listed in this one's catalog.
struct AccessLinkFixture {
  std::string name;
  std::string database;      // the other file's path
  std::string foreign_name;  // the table's name there
};

// One row of the query catalog MSysQueries: a part of a saved query (its Attribute says which).
struct AccessQueryPartFixture {
  std::uint8_t attribute = 0;
  std::int16_t flag = 0;
  std::string expression = {};  // ASCII
  std::string name1 = {};
  std::string name2 = {};
};

// A saved query, listed in the catalog, its parts in MSysQueries.
struct AccessQueryFixture {
  std::string name;
  std::vector<AccessQueryPartFixture> parts;
};

// A whole Jet 4 (`version` 1) or ACE (2 and up) database: the system catalog MSysObjects, listing
// itself and the tables (with their descriptions as the catalog's property lists), then each table
// with its index definitions (no index pages), usage map, data pages and long-value pages; with
// relationships, the system table MSysRelationships after them, with queries the query catalog
// MSysQueries, and the links and queries after every table in the catalog. No other properties.
// The rows of a table must fit on a few data pages.
std::vector<std::uint8_t> AccessDatabase(std::uint8_t version, const std::vector<AccessTableFixture>& tables,
                                         const std::vector<AccessRelationshipFixture>& relationships = {},
                                         const std::vector<AccessLinkFixture>& links = {},
                                         const std::vector<AccessQueryFixture>& queries = {});

// An ACE database of two tables with descriptions (Customers: 2 rows, Orders: 3 rows, 2 of them
// over 10) and saved queries of each kind the outputs tell apart: "Big orders" and "Customer
// orders" (a join, a text holding a quote) can be views; "Orders of" asks for a parameter, "Clear
// orders" deletes, "Shouted names" calls a VBA function, "Form pick" reads a form's field; a
// hidden "~sq_" query behind a form is not listed at all.
std::vector<std::uint8_t> AccessShopDatabase();

// Helpers for the stored forms.
std::string AccessText(const std::string& ascii);  // UTF-16LE
std::string AccessLittleEndian(std::uint64_t value, int bytes);
std::string AccessDouble(double value);

}  // namespace orvinel::test
