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
};

struct AccessColumnFixture {
  std::string name;  // ASCII
  AccessType type;
  std::uint16_t size = 0;  // bytes, for text and binary columns (two a character for text)
};

// A value as the row stores it: little-endian bytes of a fixed column's type, UTF-16LE for text
// and memo, raw bytes for binary and OLE; a boolean is 1 byte, 0 or 1. A memo or OLE value up to
// 64 bytes is stored in its row, up to 3,000 bytes on one long-value page, longer ones across a
// chain of such pages.
using AccessValue = std::optional<std::string>;

struct AccessTableFixture {
  std::string name;  // ASCII
  std::vector<AccessColumnFixture> columns;
  std::vector<std::vector<AccessValue>> rows;
};

// A whole Jet 4 (`version` 1) or ACE (2 and up) database: the system catalog MSysObjects, listing
// itself and the tables, then each table with its usage map, data pages and long-value pages.
// No indexes, properties or relationships. The rows of a table must fit on a few data pages.
std::vector<std::uint8_t> AccessDatabase(std::uint8_t version, const std::vector<AccessTableFixture>& tables);

// Helpers for the stored forms.
std::string AccessText(const std::string& ascii);  // UTF-16LE
std::string AccessLittleEndian(std::uint64_t value, int bytes);
std::string AccessDouble(double value);

}  // namespace orvinel::test
