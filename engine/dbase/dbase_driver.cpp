/*
 * Fits dBASE and FoxPro tables to the engine's driver interface: files are told apart by extension
 * alone, and reading is handed to ReadDbaseTable and OpenDbaseRecords. The state made by
 * NewDatabaseState comes back to ReadStructure through the request, carrying parts between
 * structure reads; opening records does not use it.
 */
#include "engine/dbase/dbase_driver.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/ascii_text.h"
#include "engine/dbase/dbase_records.h"
#include "engine/dbase/dbase_table.h"

namespace orvinel::engine {
namespace {

// Keeps the dot: "orders.dbf" gives ".DBF".
std::string ExtensionOf(const std::string& name) { return UpperAscii(std::filesystem::path(name).extension().string()); }

struct KeptParts final : DriverState {
  DbaseTableParts parts;
};

}  // namespace

bool DbaseDriver::IsTableFile(const std::string& name, const DirectoryListing&) const {
  return ExtensionOf(name) == ".DBF";
}

bool DbaseDriver::IsTableCompanionFile(const std::string& name, const DirectoryListing& listing) const {
  // A Visual FoxPro database container (.DBC with its memo .DCT and index .DCX) belongs to the
  // tables it holds.
  static constexpr std::array<std::string_view, 9> kCompanions = {".MDX", ".CDX", ".NDX", ".DBT", ".FPT",
                                                                  ".CPG", ".DBC", ".DCT", ".DCX"};
  const std::string extension = ExtensionOf(name);
  // A .DBF counts as a companion file too.
  return IsTableFile(name, listing) ||
         std::find(kCompanions.begin(), kCompanions.end(), extension) != kCompanions.end();
}

TableStructure DbaseDriver::ReadStructure(const TableRequest& request) const {
  // The cast is unchecked, so database_state must be null or an object from NewDatabaseState. With
  // null the table is read without kept parts.
  auto* kept = static_cast<KeptParts*>(request.database_state);
  return ReadDbaseTable(request.file, request.options, kept != nullptr ? &kept->parts : nullptr);
}

std::unique_ptr<RecordReader> DbaseDriver::OpenRecords(const TableRequest& request) const {
  return OpenDbaseRecords(request.file, request.options);
}

std::unique_ptr<DriverState> DbaseDriver::NewDatabaseState() const { return std::make_unique<KeptParts>(); }

}  // namespace orvinel::engine
