#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The parts of the Jet / ACE file layout that this driver checks itself before the C library
// reads the file, and the parts of the values it decodes itself.
namespace orvinel::engine::access::layout {

// Page 0, the database definition page.
constexpr std::size_t kPageTypeOffset = 0x00;
constexpr std::uint8_t kDefinitionPageType = 0x00;
constexpr std::size_t kSignatureOffset = 0x04;
constexpr std::size_t kSignatureSize = 16;
constexpr std::string_view kJetSignature{"Standard Jet DB\0", kSignatureSize};
constexpr std::string_view kAceSignature{"Standard ACE DB\0", kSignatureSize};
constexpr std::size_t kVersionOffset = 0x14;
constexpr std::size_t kHeaderSize = 0x18;

// Version byte values.
constexpr std::uint8_t kVersionJet3 = 0x00;
constexpr std::uint8_t kVersionJet4 = 0x01;
constexpr std::uint8_t kVersionAce12 = 0x02;  // 2007
constexpr std::uint8_t kVersionAce14 = 0x03;  // 2010
constexpr std::uint8_t kVersionAce15 = 0x04;  // 2013
constexpr std::uint8_t kVersionAce16 = 0x05;  // 2016
constexpr std::uint8_t kVersionAce17 = 0x06;  // 2019

constexpr std::uint32_t kJet3PageSize = 2048;
constexpr std::uint32_t kJet4PageSize = 4096;
// The system catalog's table definition sits on page 2: a file must hold pages 0 to 2.
constexpr std::uint32_t kCatalogPage = 2;

// Data pages: the table definition page that owns one, after the type and free-space words.
constexpr std::size_t kDataPageOwnerOffset = 4;

// A table's usage map: a kind byte, then for kind 0 the first page covered and a bit a page, for
// kind 1 the numbers of bitmap pages (each after a 4-byte header, a bit a page).
constexpr std::uint8_t kUsageMapInline = 0x00;
constexpr std::uint8_t kUsageMapOnPages = 0x01;
constexpr std::size_t kUsageMapBitsOffset = 5;
constexpr std::size_t kUsageBitmapPageHeader = 4;

// A long value (memo, OLE) in a row: a 32-bit length with flags, then a page-and-row pointer.
constexpr std::size_t kLongValueHeaderSize = 12;
constexpr std::uint32_t kLongValueInline = 0x80000000;
constexpr std::uint32_t kLongValueSinglePage = 0x40000000;
constexpr std::uint32_t kLongValueLengthMask = 0x3FFFFFFF;
constexpr std::size_t kLongValuePointerOffset = 4;
constexpr std::size_t kLongValueNextPointerSize = 4;  // in front of each page of a chained value
constexpr std::uint32_t kRowOffsetMask = 0x1FFF;
// Flags of a data page's row slot: a deleted row; a row that moved, whose slot holds a pointer
// (row number byte, three-byte page number).
constexpr std::uint32_t kRowDeleted = 0x8000;
constexpr std::uint32_t kRowMoved = 0x4000;
constexpr std::size_t kRowPointerSize = 4;

// The row slots a data page can hold: after its row count, two bytes a slot, up to the page's end.
constexpr std::size_t MostRowSlots(std::size_t page_size, std::size_t row_count_offset) {
  return (page_size - row_count_offset - 2) / 2;
}

// A calculated column's stored value: a 16-byte prefix, a 32-bit length, then the value in the
// form of the column's result type.
constexpr std::size_t kCalculatedLengthOffset = 16;
constexpr std::size_t kCalculatedDataOffset = 20;

// Sizes of fixed values.
constexpr std::size_t kGuidSize = 16;
constexpr std::size_t kDecimalSize = 17;

// Column types as the file stores them (those beyond the C library's list included).
constexpr int kTypeLargeNumber = 0x13;  // an 8-byte signed integer (Access 2016 and later)
constexpr int kTypeExtendedDateTime = 0x14;
constexpr std::size_t kLargeNumberSize = 8;

// Text columns of Jet 4 and later keep two bytes per character in their declared length.
constexpr int kUnicodeBytesPerCharacter = 2;
// A calculated text column's declared length also holds the 23 bytes around the value.
constexpr int kCalculatedExtraBytes = 23;

// Relationship flags of the system relationships table (the engine's relation attributes; 0x01,
// one-to-one, is not read).
constexpr std::uint32_t kRelationDontEnforce = 0x00000002;
constexpr std::uint32_t kRelationUpdateCascade = 0x00000100;
constexpr std::uint32_t kRelationDeleteCascade = 0x00001000;
constexpr std::uint32_t kRelationDeleteSetNull = 0x00002000;

// Catalog object types of linked tables (another Access file; an ODBC source).
constexpr int kObjectLinkedTable = 6;
constexpr int kObjectOdbcLinkedTable = 4;

// Catalog object type of a saved query.
constexpr int kObjectQuery = 5;

// The query catalog (MSysQueries): each row a part of a query, told by its Attribute.
namespace query {
constexpr int kType = 0;            // Flag: the kind of query (kSelect ...)
constexpr int kParameter = 2;       // Name1: a parameter's name
constexpr int kFlags = 3;           // Flag: the bits below; Name1: the TOP count
constexpr int kRemoteDatabase = 4;  // Name1: the other database the query reads
constexpr int kTable = 5;           // Name1: a table (or query) read, Name2: its alias
constexpr int kColumn = 6;          // Expression, Name1: its alias
constexpr int kJoin = 7;            // Expression: ON condition, Flag: kind, Name1 and Name2: its two sides
constexpr int kWhere = 8;           // Expression
constexpr int kGroupBy = 9;         // Expression
constexpr int kHaving = 10;         // Expression
constexpr int kOrderBy = 11;        // Expression, Name1 "D" for descending

constexpr int kSelect = 1;
constexpr int kMakeTable = 2;
constexpr int kAppend = 3;
constexpr int kUpdate = 4;
constexpr int kDelete = 5;
constexpr int kCrosstab = 6;
constexpr int kDataDefinition = 7;
constexpr int kPassThrough = 8;
constexpr int kUnion = 9;

constexpr std::int64_t kSelectStar = 0x01;
constexpr std::int64_t kDistinct = 0x02;
constexpr std::int64_t kDistinctRow = 0x08;
constexpr std::int64_t kTop = 0x10;
constexpr std::int64_t kPercent = 0x20;

constexpr std::int64_t kInnerJoin = 1;
constexpr std::int64_t kLeftJoin = 2;
constexpr std::int64_t kRightJoin = 3;
}  // namespace query

}  // namespace orvinel::engine::access::layout
