#pragma once

#include "engine/driver.h"

namespace orvinel::engine {

// Text tables: a directory of .TXT files, each a table when a .SCH schema of its name describes it.
class AsciiDriver final : public Driver {
 public:
  std::vector<std::string> Names() const override { return {"ASCIIDRV"}; }
  bool ReadsTableType(TTableType type) const override { return type == ttASCII; }
  std::string TableExtension() const override { return ".TXT"; }
  bool IsTableFile(const std::string& name, const DirectoryListing& listing) const override;
  bool IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const override;
  TableStructure ReadStructure(const TableRequest& request) const override;
  std::unique_ptr<RecordReader> OpenRecords(const TableRequest& request) const override;
};

}  // namespace orvinel::engine
