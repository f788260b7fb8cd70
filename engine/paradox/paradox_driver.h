#pragma once

#include "engine/driver.h"

namespace orvinel::engine {

// Paradox tables: a directory of .DB files, each with its primary index (.PX), secondary indexes
// (.Xnn/.Ynn, .XGn/.YGn), blobs (.MB) and validity checks (.VAL) beside it.
class ParadoxDriver final : public Driver {
 public:
  std::vector<std::string> Names() const override { return {"PARADOX"}; }
  bool ReadsTableType(TTableType type) const override { return type == ttParadox; }
  std::string TableExtension() const override { return ".DB"; }
  bool ResolvesNamesWithoutExtension() const override { return true; }
  bool IsTableFile(const std::string& name, const DirectoryListing& listing) const override;
  bool IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const override;
  TableStructure ReadStructure(const TableRequest& request) const override;
  std::unique_ptr<RecordReader> OpenRecords(const TableRequest& request) const override;
};

}  // namespace orvinel::engine
