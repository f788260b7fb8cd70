#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/field_types.h"
#include "engine/table_structure.h"

namespace orvinel::engine {

class DirectoryListing;
class DirectoryListings;
class RecordReader;

// What a driver keeps between reads, for a session (files it has checked once) or for one open
// database (parts of the tables it read last). Each driver defines its own.
class DriverState {
 public:
  virtual ~DriverState() = default;
};

// One table a driver is asked to read.
struct TableRequest {
  // The table's file; for a database held in one file, that file.
  std::filesystem::path file;
  std::string table_name;  // as the caller named it
  const DriverOptions& options;
  DriverState* session_state;   // the driver's own state in the session, if it keeps one
  DriverState* database_state;  // the driver's own state in the open database, if it keeps one
};

// One source family: how its databases are recognised, which files belong to them, and how their
// tables are read. A family keeps its tables either as files of a directory (each table a file
// with companions beside it) or inside one database file.
class Driver {
 public:
  virtual ~Driver() = default;

  // The names database settings call the family by (an alias's TYPE or DEFAULT DRIVER, in upper
  // case); the first is the one it reports as a table type.
  virtual std::vector<std::string> Names() const = 0;
  // Whether a table object of that type is read by this driver.
  virtual bool ReadsTableType(TTableType type) const = 0;

  // Whether the family keeps a database's tables inside one file, not as files of a directory.
  virtual bool KeepsTablesInOneFile() const { return false; }

  // Directory families: the extension a table name without one gets (with its dot).
  virtual std::string TableExtension() const { return {}; }
  // Directory families whose tables name the tables they refer to without extension, so that such
  // a name may mean a table of this family while another family is the default.
  virtual bool ResolvesNamesWithoutExtension() const { return false; }
  // Whether the file `name` of a directory, whose files `listing` holds, is a table of the family.
  virtual bool IsTableFile(const std::string&, const DirectoryListing&) const { return false; }
  // Whether the file `name` belongs, or would belong if it were written, to a table of the family
  // in that directory: the table itself, its indexes, memos, checks, schema or code page.
  virtual bool IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const = 0;

  // One-file families: whether `path` names a database file of the family.
  virtual bool IsDatabaseFileName(const std::filesystem::path&) const { return false; }
  // One-file families: the tables of the database file, and those it only links to ("name: target").
  virtual std::vector<std::string> ListTables(const std::filesystem::path&, DriverState*) const { return {}; }
  virtual std::vector<std::string> ListLinkedTables(const std::filesystem::path&, DriverState*) const { return {}; }
  // One-file families whose database file sits beside the files of its tables (a Visual FoxPro
  // container): a directory holding one lists the database's tables, by their names in it, in
  // place of those files.
  virtual bool ListedWithItsDirectory() const { return false; }
  // Those families: the database's tables by name, each with the file it is read from (empty when
  // that file is missing).
  virtual std::vector<std::pair<std::string, std::filesystem::path>> TablesBesideDatabase(
      const std::filesystem::path&, DirectoryListings*) const {
    return {};
  }

  // One-file families: the saved queries of the database file, in its order.
  virtual std::vector<ViewDefinition> ListViews(const std::filesystem::path&, DriverState*, const DriverOptions&) const {
    return {};
  }

  virtual TableStructure ReadStructure(const TableRequest& request) const = 0;
  virtual std::unique_ptr<RecordReader> OpenRecords(const TableRequest& request) const = 0;

  // The driver's own state for a new session, or for a newly opened database; null for none.
  virtual std::unique_ptr<DriverState> NewSessionState() const { return nullptr; }
  virtual std::unique_ptr<DriverState> NewDatabaseState() const { return nullptr; }
};

}  // namespace orvinel::engine
