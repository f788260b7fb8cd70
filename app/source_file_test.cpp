#include "app/source_file_test.h"

#include <filesystem>
#include <map>
#include <memory>

#include "engine/dbi_errors.h"
#include "engine/drivers.h"
#include "engine/table_files.h"

namespace orvinel::app {

std::function<bool(const QString&)> SourceFileTest() {
  struct Folders {
    engine::DriverRegistry drivers = engine::StandardDrivers();
    std::map<std::filesystem::path, std::shared_ptr<const engine::DirectoryListing>> listings;
  };
  return [folders = std::make_shared<Folders>()](const QString& file) {
    const std::filesystem::path path(file.toStdString());
    if (engine::IsOneFileDatabase(path)) return true;
    auto& listing = folders->listings[path.parent_path()];
    try {
      if (!listing) listing = engine::DirectoryListing::Read(path.parent_path());
    } catch (const engine::EDBEngineError&) {
      return false;
    }
    return folders->drivers.IsTableFile(path.filename().string(), *listing);
  };
}

}  // namespace orvinel::app
