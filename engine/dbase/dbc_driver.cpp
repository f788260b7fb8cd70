/*
 * Every listing and read here parses the container again from its file, picks out its table or
 * view objects and, for tables, resolves each to a DBF file on disk. A read goes from the
 * requested name to the container object, from there to the file path, and then to the dBASE
 * functions that do the actual reading. No container outlives a call; the one thing carried
 * between calls is the state that NewDatabaseState makes and ReadStructure fills.
 */
#include "engine/dbase/dbc_driver.h"

#include "common/ascii_text.h"
#include "engine/code_page.h"
#include "engine/dbase/dbase_records.h"
#include "engine/dbase/dbase_table.h"
#include "engine/dbase/dbc_container.h"
#include "engine/dbi_errors.h"
#include "engine/record_reader.h"
#include "engine/table_files.h"

namespace orvinel::engine {
namespace {

using dbase::DbcContainer;
using dbase::DbcObject;

// NewDatabaseState hands this out as a plain DriverState and ReadStructure casts it back with an
// unchecked static_cast, so both must keep to this one type.
struct KeptParts final : DriverState {
  DbaseTableParts parts;
};

// The wanted extensions must be given in upper case with their dot, since only the path's own is
// converted: "shop.dbc" yields ".DBC" and matches, a name without an extension yields an empty
// string and does not.
bool HasExtension(const std::filesystem::path& path, std::initializer_list<const char*> extensions) {
  const std::string extension = UpperAscii(path.extension().string());
  for (const char* wanted : extensions) {
    if (extension == wanted) return true;
  }
  return false;
}

// The table listed by that name (as UTF-8 text, letter case ignored).
const DbcObject& TableNamed(const DbcContainer& container, const std::filesystem::path& file, const std::string& name) {
  for (const DbcObject* table : container.OfType("Table")) {
    // The reference points into `container`, so it can be used only while the caller keeps that
    // container alive.
    if (EqualsIgnoringCase(container.NameOf(*table), name)) return *table;
  }
  throw EDBEngineError(DBIERR_NOSUCHTABLE, {{"Table", name}, {"File", file.string()}});
}

}  // namespace

bool DbcDriver::IsTableCompanionFile(const std::string& name, const DirectoryListing&) const {
  return HasExtension(name, {".DBC", ".DCT", ".DCX"});
}

bool DbcDriver::IsDatabaseFileName(const std::filesystem::path& path) const { return HasExtension(path, {".DBC"}); }

std::vector<std::string> DbcDriver::ListTables(const std::filesystem::path& file, DriverState*) const {
  const DbcContainer container = dbase::ReadDbcContainerFile(file, nullptr);
  std::vector<std::string> names;
  for (const DbcObject* table : container.OfType("Table")) names.push_back(container.NameOf(*table));
  return names;
}

std::vector<std::pair<std::string, std::filesystem::path>> DbcDriver::TablesBesideDatabase(
    const std::filesystem::path& file, DirectoryListings* listings) const {
  const DbcContainer container = dbase::ReadDbcContainerFile(file, listings);
  std::vector<std::pair<std::string, std::filesystem::path>> tables;
  for (const DbcObject* table : container.OfType("Table")) {
    std::filesystem::path table_file;
    // When the file cannot be resolved the path stays empty and the table still goes out under its
    // name; exceptions of other types end the listing.
    try {
      table_file = dbase::DbcTableFile(file, *table, listings);
    } catch (const EDBEngineError&) {
      // Listed all the same: reading it tells what is missing.
    }
    tables.emplace_back(container.NameOf(*table), std::move(table_file));
  }
  return tables;
}

std::vector<ViewDefinition> DbcDriver::ListViews(const std::filesystem::path& file, DriverState*,
                                                 const DriverOptions& options) const {
  const DbcContainer container = dbase::ReadDbcContainerFile(file, options.listings);
  std::vector<ViewDefinition> views;
  for (const DbcObject* view : container.OfType("View")) {
    ViewDefinition definition;
    definition.name = container.NameOf(*view);
    // Each control character, such as the two of a line break, becomes one blank, which keeps the
    // SQL on a single line. Without the cast, UTF-8 bytes from 0x80 up would be negative where
    // char is signed and turn into blanks too.
    for (const char c : DecodeText(view->Property(dbase::dbc_property::kSql).value_or(""), container.code_page)) {
      definition.sql += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
    definition.reason = "it is a Visual FoxPro view, whose FoxPro SQL is listed, not translated";
    views.push_back(std::move(definition));
  }
  return views;
}

TableStructure DbcDriver::ReadStructure(const TableRequest& request) const {
  const DbcContainer container = dbase::ReadDbcContainerFile(request.file, request.options.listings);
  const auto dbf_file =
      dbase::DbcTableFile(request.file, TableNamed(container, request.file, request.table_name), request.options.listings);
  // Without a database state the parts pointer is null and the table is read with nothing kept.
  auto* kept = static_cast<KeptParts*>(request.database_state);
  TableStructure structure = ReadDbaseTable(dbf_file, request.options, kept != nullptr ? &kept->parts : nullptr);
  // The tables of this database are called by their names in the container.
  for (RINTDesc& constraint : structure.constraints) {
    // Only the last part of the constraint's path is looked up; a file that belongs to no table of
    // the container keeps the name it came with.
    const DbcObject* other = container.TableForFile(std::filesystem::path(constraint.szTblName).filename().string());
    if (other != nullptr) CopyText(constraint.szTblName, container.NameOf(*other));
  }
  return structure;
}

std::unique_ptr<RecordReader> DbcDriver::OpenRecords(const TableRequest& request) const {
  const DbcContainer container = dbase::ReadDbcContainerFile(request.file, request.options.listings);
  return OpenDbaseRecords(
      dbase::DbcTableFile(request.file, TableNamed(container, request.file, request.table_name), request.options.listings),
      request.options);
}

std::unique_ptr<DriverState> DbcDriver::NewDatabaseState() const { return std::make_unique<KeptParts>(); }

}  // namespace orvinel::engine
