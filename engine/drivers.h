#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/driver.h"

namespace orvinel::engine {

class DirectoryListing;

// The source families a session reads, in the order they are asked: the first that claims a file
// reads it, and the first directory family is the default one.
class DriverRegistry {
 public:
  void Add(std::shared_ptr<const Driver> driver) { m_drivers.push_back(std::move(driver)); }
  const std::vector<std::shared_ptr<const Driver>>& All() const { return m_drivers; }

  // The directory family a database's DEFAULT DRIVER names (letter case ignored); the default
  // family when none does.
  const Driver& DirectoryDriverNamed(const std::string& name) const;
  // The directory family of a table object's type; the default family for ttDefault.
  const Driver& ForTableType(TTableType type) const;
  // The directory family whose table files bear that file's extension, if any.
  const Driver* ForTableFile(const std::filesystem::path& file) const;
  // The one-file family an alias TYPE names, or whose database files `path` names; null for none.
  const Driver* OneFileDriverNamed(const std::string& name) const;
  const Driver* OneFileDriverOf(const std::filesystem::path& path) const;

  // Whether the file `name` of a directory is a table of some family.
  bool IsTableFile(const std::string& name, const DirectoryListing& listing) const;
  // Whether the file `name` belongs, or would belong if written, to a table or database of some
  // family in that directory.
  bool IsDatabaseCompanionFile(const std::string& name, const DirectoryListing& listing) const;

 private:
  std::vector<std::shared_ptr<const Driver>> m_drivers;
};

// The families the program reads: Paradox, dBASE and FoxPro, ASCII text tables, Access.
DriverRegistry StandardDrivers();

// A filter of the dialog that picks source tables or a database file.
struct SourceFileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.db", ...
};
// The standard families' filters: the tables of directory families first, then each one-file
// family's database files.
std::vector<SourceFileFilter> SourceFileFilters();

// Whether `path` names a database held in one file (its tables inside) of a standard family.
bool IsOneFileDatabase(const std::filesystem::path& path);

// What the drivers keep for one session or one open database: each driver's own state, made by
// `make` when the driver first asks for it.
class DriverStates {
 public:
  using Maker = std::unique_ptr<DriverState> (Driver::*)() const;
  explicit DriverStates(Maker make) : m_make(make) {}

  DriverState* Of(const Driver& driver);

 private:
  Maker m_make;
  std::vector<std::pair<const Driver*, std::unique_ptr<DriverState>>> m_states;
};

}  // namespace orvinel::engine
