#include "engine/drivers.h"

#include <algorithm>
#include <stdexcept>

#include "common/ascii_text.h"
#include "engine/access/access_driver.h"
#include "engine/ascii/ascii_driver.h"
#include "engine/dbase/dbase_driver.h"
#include "engine/dbase/dbc_driver.h"
#include "engine/paradox/paradox_driver.h"

namespace orvinel::engine {
namespace {

bool HasName(const Driver& driver, const std::string& name) {
  const std::string wanted = UpperAscii(name);
  const auto names = driver.Names();
  return std::find(names.begin(), names.end(), wanted) != names.end();
}

}  // namespace

const Driver& DriverRegistry::DirectoryDriverNamed(const std::string& name) const {
  const Driver* first = nullptr;
  for (const auto& driver : m_drivers) {
    if (driver->KeepsTablesInOneFile()) continue;
    if (HasName(*driver, name)) return *driver;
    if (first == nullptr) first = driver.get();
  }
  if (first == nullptr) throw std::logic_error("the driver registry holds no family of table files");
  return *first;
}

const Driver& DriverRegistry::ForTableType(TTableType type) const {
  for (const auto& driver : m_drivers) {
    if (!driver->KeepsTablesInOneFile() && driver->ReadsTableType(type)) return *driver;
  }
  return DirectoryDriverNamed("");
}

const Driver* DriverRegistry::ForTableFile(const std::filesystem::path& file) const {
  const std::string extension = UpperAscii(file.extension().string());
  for (const auto& driver : m_drivers) {
    if (!driver->KeepsTablesInOneFile() && UpperAscii(driver->TableExtension()) == extension) return driver.get();
  }
  return nullptr;
}

const Driver* DriverRegistry::OneFileDriverNamed(const std::string& name) const {
  for (const auto& driver : m_drivers) {
    if (driver->KeepsTablesInOneFile() && HasName(*driver, name)) return driver.get();
  }
  return nullptr;
}

const Driver* DriverRegistry::OneFileDriverOf(const std::filesystem::path& path) const {
  for (const auto& driver : m_drivers) {
    if (driver->KeepsTablesInOneFile() && driver->IsDatabaseFileName(path)) return driver.get();
  }
  return nullptr;
}

bool DriverRegistry::IsTableFile(const std::string& name, const DirectoryListing& listing) const {
  return std::any_of(m_drivers.begin(), m_drivers.end(),
                     [&](const auto& driver) { return driver->IsTableFile(name, listing); });
}

bool DriverRegistry::IsDatabaseCompanionFile(const std::string& name, const DirectoryListing& listing) const {
  return std::any_of(m_drivers.begin(), m_drivers.end(),
                     [&](const auto& driver) { return driver->IsTableCompanionFile(name, listing); });
}

DriverRegistry StandardDrivers() {
  DriverRegistry drivers;
  drivers.Add(std::make_shared<ParadoxDriver>());
  drivers.Add(std::make_shared<DbaseDriver>());
  drivers.Add(std::make_shared<AsciiDriver>());
  drivers.Add(std::make_shared<AccessDriver>());
  drivers.Add(std::make_shared<DbcDriver>());
  return drivers;
}

std::vector<SourceFileFilter> SourceFileFilters() {
  return {{"Pdox(*.db), dBase(*.dbf),Ascii(*.txt)", {"*.db", "*.dbf", "*.txt"}},
          {"Access(*.mdb, *.accdb)", {"*.mdb", "*.accdb"}},
          {"Visual FoxPro database(*.dbc)", {"*.dbc"}}};
}

bool IsOneFileDatabase(const std::filesystem::path& path) {
  return StandardDrivers().OneFileDriverOf(path) != nullptr;
}

DriverState* DriverStates::Of(const Driver& driver) {
  for (const auto& [owner, state] : m_states) {
    if (owner == &driver) return state.get();
  }
  m_states.emplace_back(&driver, (driver.*m_make)());
  return m_states.back().second.get();
}

}  // namespace orvinel::engine
