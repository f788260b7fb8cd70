#include "engine/paradox/paradox_driver.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/ascii_text.h"
#include "engine/paradox/paradox_records.h"
#include "engine/paradox/paradox_table.h"

namespace orvinel::engine {
namespace {

std::string ExtensionOf(const std::string& name) { return UpperAscii(std::filesystem::path(name).extension().string()); }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

bool ParadoxDriver::IsTableFile(const std::string& name, const DirectoryListing&) const {
  return ExtensionOf(name) == ".DB";
}

bool ParadoxDriver::IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const {
  if (IsTableFile(name, listing)) return true;
  static constexpr std::array<std::string_view, 5> kCompanions = {".PX", ".VAL", ".MB", ".TV", ".FAM"};
  const std::string extension = ExtensionOf(name);
  if (std::find(kCompanions.begin(), kCompanions.end(), extension) != kCompanions.end()) return true;
  // Secondary indexes: .Xnn/.Ynn by field number (hex), .XGn/.YGn by composite index number.
  return extension.size() == 4 && (extension[1] == 'X' || extension[1] == 'Y') &&
         (IsHexDigit(extension[2]) || extension[2] == 'G') && IsHexDigit(extension[3]);
}

TableStructure ParadoxDriver::ReadStructure(const TableRequest& request) const {
  return ReadParadoxTable(request.file, request.options);
}

std::unique_ptr<RecordReader> ParadoxDriver::OpenRecords(const TableRequest& request) const {
  return OpenParadoxRecords(request.file, request.options);
}

}  // namespace orvinel::engine
