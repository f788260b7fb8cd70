#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/line_list.h"
#include "common/notices.h"
#include "common/tables_list.h"
#include "engine/database_snapshot.h"

namespace orvinel::testing {

// The customer table of the worked example: CustNo (integer, required), Name (A30, required),
// City (A20, default Perth), Since (date), Notes (memo); primary key CustNo, index ByName on Name.
void WriteWorkedExampleTable(const std::filesystem::path& directory);

// A shop in Paradox tables that touches every part of the script: cust.db (checks of every kind,
// defaults on Name's neighbour CustName, quotes and backslashes in names and values, two secondary
// indexes),
// orders.db (two-field key, cascading constraint on cust.db), lines.db (two-field restricting
// constraint on orders.db; listed before it), blobs.db (every other field type, no constraints).
void WriteSqlShopDatabase(const std::filesystem::path& directory);

// An Access database as Access lets names and keys be: Categories (CategoryId primary key,
// CategoryName unique, Section indexed) and Products (ProductId primary key, CategoryId, Shelf,
// Stock a Large Number), two rows each; the relationship CategoriesProducts names Products'
// CategoryID and Categories' CategoryID, with its index in Products naming no columns; the
// relationship ShelvesProducts refers from Shelf to Categories' Section, which is no key. Suppliers
// is a link to the table SupplierList of C:\Shop\Suppliers.mdb.
void WriteAccessQuirksDatabase(const std::filesystem::path& file);

// The tables of a directory as the Tables List shows them (sorted, none selected).
TablesList ListSqlTables(const std::filesystem::path& directory);

// The SQL branch of Process List over a directory for one server section of a map file.
LineList GenerateSql(const std::filesystem::path& directory, const std::filesystem::path& map_file,
                     const std::string& target, Notices& notices);
// The same over tables stated in memory.
LineList GenerateSql(const engine::DatabaseSnapshot& snapshot, const std::filesystem::path& map_file,
                     const std::string& target, Notices& notices);

// Tables whose sources refuse duplicate keys, with two rows each that a stricter target would
// refuse: parts.db (Paradox level 7: ID key; CodeU unique on Code, whose rows A1 and a1 differ in
// letter case only; NameCiU unique and case-insensitive on Name; QtyDown descending on Qty) and
// stock.dbf (dBASE level 7: tags ID and SKU DISTINCT, ID the primary key, and CITY a UNIQUE tag,
// whose rows share Perth).
void WriteEnforcedKeysDatabase(const std::filesystem::path& directory);

// A table keys.db (Name and City text, Age a number) with a secondary index of each kind a server
// may keep: NameU unique, AgeDown descending, NameCI case-insensitive, All unique, descending and
// case-insensitive on Name and Age, Place case-insensitive on Name and City, and Tag, a dBASE/FoxPro
// UNIQUE tag on City, which lets duplicate keys into the table.
engine::TableSnapshot IndexKindsTable();

// The dBASE/FoxPro key expressions the shipped sections translate, by tag name, over the fields of
// KeyExpressionsTable.
struct KeyExpression {
  std::string tag;
  std::string expression;
};
const std::vector<KeyExpression>& TranslatedKeyExpressions();

// people.dbf: LAST C20, FIRST C15, BORN D, PRICE N(7,2), QTY N(5,0), with one index on each of
// `expressions`.
engine::TableSnapshot KeyExpressionsTable(const std::vector<KeyExpression>& expressions);

// The map file shipped with the program.
std::filesystem::path ShippedMapFile();

}  // namespace orvinel::testing
