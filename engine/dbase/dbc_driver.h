#pragma once

#include "engine/driver.h"

namespace orvinel::engine {

// A Visual FoxPro database container chosen as the database (DBPATH=<file>.dbc): its tables are
// the container's tables, listed by their long names; their files sit beside it and are read as
// the dBASE/FoxPro driver reads them.
class DbcDriver final : public Driver {
 public:
  std::vector<std::string> Names() const override { return {"FOXPRODBC"}; }
  bool ReadsTableType(TTableType) const override { return false; }
  bool KeepsTablesInOneFile() const override { return true; }
  bool IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const override;
  bool IsDatabaseFileName(const std::filesystem::path& path) const override;
  std::vector<std::string> ListTables(const std::filesystem::path& file, DriverState* session_state) const override;
  bool ListedWithItsDirectory() const override { return true; }
  std::vector<std::pair<std::string, std::filesystem::path>> TablesBesideDatabase(
      const std::filesystem::path& file, DirectoryListings* listings) const override;
  std::vector<ViewDefinition> ListViews(const std::filesystem::path& file, DriverState* session_state,
                                        const DriverOptions& options) const override;
  TableStructure ReadStructure(const TableRequest& request) const override;
  std::unique_ptr<RecordReader> OpenRecords(const TableRequest& request) const override;
  std::unique_ptr<DriverState> NewDatabaseState() const override;
};

}  // namespace orvinel::engine
