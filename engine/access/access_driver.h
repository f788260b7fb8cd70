#pragma once

#include "engine/driver.h"

namespace orvinel::engine {

// Microsoft Access databases: one .mdb or .accdb file holds all the tables. Whether a child
// process read a file's structure without fault is kept for the session.
class AccessDriver final : public Driver {
 public:
  std::vector<std::string> Names() const override { return {"MSACCESS"}; }
  bool ReadsTableType(TTableType) const override { return false; }
  bool KeepsTablesInOneFile() const override { return true; }
  bool IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const override;
  bool IsDatabaseFileName(const std::filesystem::path& path) const override;
  std::vector<std::string> ListTables(const std::filesystem::path& file, DriverState* session_state) const override;
  std::vector<std::string> ListLinkedTables(const std::filesystem::path& file,
                                            DriverState* session_state) const override;
  std::vector<ViewDefinition> ListViews(const std::filesystem::path& file, DriverState* session_state,
                                        const DriverOptions& options) const override;
  TableStructure ReadStructure(const TableRequest& request) const override;
  std::unique_ptr<RecordReader> OpenRecords(const TableRequest& request) const override;
  std::unique_ptr<DriverState> NewSessionState() const override;
};

}  // namespace orvinel::engine
