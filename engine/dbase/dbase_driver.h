#pragma once

#include "engine/driver.h"

namespace orvinel::engine {

// dBASE and FoxPro tables: a directory of .DBF files, each with its production index (.MDX or
// .CDX), memo file (.DBT or .FPT) and code page file (.CPG) beside it; Visual FoxPro tables may
// belong to a database container (.DBC) in the folder, which gives them long names, keys and relations. A level-7 table's links
// read the tables they name, so what was read of a table is kept for the open database.
class DbaseDriver final : public Driver {
 public:
  std::vector<std::string> Names() const override { return {"DBASE", "FOXPRO"}; }
  bool ReadsTableType(TTableType type) const override { return type == ttDBase || type == ttFoxPro; }
  std::string TableExtension() const override { return ".DBF"; }
  bool ResolvesNamesWithoutExtension() const override { return true; }
  bool IsTableFile(const std::string& name, const DirectoryListing& listing) const override;
  bool IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const override;
  TableStructure ReadStructure(const TableRequest& request) const override;
  std::unique_ptr<RecordReader> OpenRecords(const TableRequest& request) const override;
  std::unique_ptr<DriverState> NewDatabaseState() const override;
};

}  // namespace orvinel::engine
