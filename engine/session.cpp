/*
 * Resolves database names to open handles and answers questions about what those databases hold.
 * Listing tables, saved queries or linked tables, and testing a path, all start with OpenDatabase,
 * which reuses a handle or builds one from an alias, a database file or a directory. A handle with
 * a file driver is asked through that driver; otherwise the directory's listing and the containers
 * in it are used. Settings are copied into a handle when it is built, so changing them empties the
 * list of handles. Handles also point into the session's own members, so the session must outlive
 * their use.
 */
#include "engine/session.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "common/ascii_text.h"
#include "common/utf8.h"
#include "engine/dbi_errors.h"
#include "engine/table_files.h"
#include "engine/table_reader.h"

namespace orvinel::engine {
namespace {

// Goes back only to the last "*" met, which is enough because an earlier one never needs to take
// more. With "ABAB" and "*AB", the first "AB" uses up the pattern too early, so the star takes one
// more character at a time until the second "AB" ends the text.
bool WildcardMatch(const std::string& text, const std::string& pattern) {
  // "*" any run, "?" one character; letter case ignored, as on the engine's file systems.
  std::size_t t = 0, p = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpperAscii(std::string(1, pattern[p])) ==
                                                         UpperAscii(std::string(1, text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here, so what is left of the pattern may only be stars, each matching
  // nothing.
  return p == pattern.size();
}

}  // namespace

Session::Session() : Session(DefaultAliasFile()) {}

Session::Session(std::filesystem::path alias_file) : Session(std::move(alias_file), StandardDrivers()) {}

Session::Session(std::filesystem::path alias_file, DriverRegistry drivers)
    : m_alias_file(std::move(alias_file)), m_drivers(std::move(drivers)) {}

Session::~Session() = default;

// Reads the alias file on first need and keeps the result until DropConnections, which also ends
// the life of the returned reference. If the read throws, nothing is kept and the next call tries
// again.
const std::vector<AliasDefinition>& Session::Aliases() {
  if (!m_aliases) m_aliases = ReadAliasFile(m_alias_file);
  return *m_aliases;
}

void Session::GetDatabaseNames(std::vector<std::string>& list) {
  list.clear();
  for (const auto& alias : Aliases()) list.push_back(alias.name);
  std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return UpperAscii(a) < UpperAscii(b); });
}

// Open handles carry their own copy of the options, so they are let go here; one still held
// elsewhere keeps the code page it was opened with.
void Session::SetCodePage(int code_page) {
  m_code_page = code_page;
  m_databases.clear();
}

void Session::SetTableReadings(std::vector<TableReading> readings) {
  m_table_readings = std::move(readings);
  m_databases.clear();
}

void Session::DropConnections() {
  m_aliases.reset();
  m_databases.clear();
}

// Returns a copy, which stays valid after the alias list is dropped. Of names that differ only in
// letter case, the first in the list wins.
std::optional<AliasDefinition> Session::FindAlias(const std::string& name) {
  for (const auto& alias : Aliases()) {
    if (EqualsIgnoringCase(alias.name, name)) return alias;
  }
  return std::nullopt;
}

// An alias is tried before a file or directory of the same name, but not for an empty name or one
// with a slash, so opening a path does not read the alias file. Handles are found again by exact
// spelling: an alias asked for in two letter cases gets two handles.
std::shared_ptr<const DbiDatabase> Session::OpenDatabase(const std::string& database_name) {
  for (const auto& database : m_databases) {
    if (database->name == database_name) return database;
  }
  auto database = std::make_shared<DbiDatabase>();
  database->name = database_name;
  database->warnings = &m_warnings;
  database->drivers = &m_drivers;
  database->session_states = &m_driver_states;
  const bool looks_like_path = database_name.find('/') != std::string::npos;
  std::optional<AliasDefinition> alias;
  if (!looks_like_path && !database_name.empty()) alias = FindAlias(database_name);
  if (alias) {
    database->directory = alias->path;
    database->default_driver = alias->default_driver;
    database->options = alias->options;
    if (const Driver* driver = m_drivers.OneFileDriverNamed(alias->type)) {
      database->file_driver = driver;
      database->database_file = alias->database_file;
    }
  } else if (const Driver* driver = m_drivers.OneFileDriverOf(database_name)) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(database_name, error)) {
      throw EDBEngineError(DBIERR_NOSUCHFILE, {{"File", database_name}});
    }
    database->file_driver = driver;
    database->database_file = database_name;
    database->directory = database->database_file.parent_path();
    // A bare file name has no parent path; "." makes the directory usable in the check and lookups
    // that need one.
    if (database->directory.empty()) database->directory = ".";
    database->default_driver = driver->Names().front();
  } else {
    std::error_code error;
    const std::filesystem::path directory = database_name.empty() ? std::filesystem::current_path(error) : std::filesystem::path(database_name);
    // A plain word that is neither an alias nor a directory is reported as an unknown alias. A
    // path with a slash passes on to the check below and is reported as an invalid directory.
    if (!looks_like_path && !database_name.empty() && !std::filesystem::is_directory(directory, error)) {
      throw EDBEngineError(DBIERR_UNKNOWNDB, {{"Alias", database_name}});
    }
    database->directory = directory;
  }
  // Comes after the alias's options are copied, so that the session's code page overrides them; 0
  // leaves them as they are.
  if (m_code_page != 0) database->options.code_page = m_code_page;
  database->options.listings = &m_listings;
  database->table_readings = m_table_readings;
  std::error_code error;
  if (database->file_driver != nullptr) {
    if (!std::filesystem::is_regular_file(database->database_file, error)) {
      throw EDBEngineError(DBIERR_NOSUCHFILE, {{"File", database->database_file.string()}});
    }
  } else if (!std::filesystem::is_directory(database->directory, error)) {
    throw EDBEngineError(DBIERR_INVALIDDIR, {{"Directory", database->directory.string()}});
  }
  // Kept only once the checks have passed, so a failed open leaves nothing behind and the next
  // call looks at the disk again.
  m_databases.push_back(std::move(database));
  return m_databases.back();
}

void Session::GetTableNames(const std::string& database_name, const std::string& pattern, bool extensions,
                            bool /*system_tables: the engine's own tables never sit in a data directory*/,
                            std::vector<std::string>& list) {
  list.clear();
  const auto database = OpenDatabase(database_name);
  if (const Driver* driver = database->file_driver) {
    for (auto& name : driver->ListTables(database->database_file, m_driver_states.Of(*driver))) {
      // These names may have no dot, as in "ORDERS", which "*.*" would not match; that pattern is
      // therefore taken to mean every table.
      if (WildcardMatch(name, pattern) || pattern == "*.*") list.push_back(std::move(name));
    }
    std::sort(list.begin(), list.end());
    return;
  }
  const auto listing = m_listings.Of(database->directory);
  // The tables of a container in the directory go by their names in it; their files are not
  // listed again.
  std::set<std::string> container_files;
  // Brings the directory to one form without a trailing slash: both "data" and "data/" become
  // "data", which is what parent_path gives for a file in it. Otherwise the comparison below would
  // miss and a container's table would be listed twice.
  const std::filesystem::path directory = (database->directory / "").parent_path();
  for (const auto& container : DatabasesBesideTables(*database)) {
    for (const auto& [name, file] : container.tables) {
      // A container's table whose file is missing is still listed by name; there is just no file
      // to leave out later.
      if (!file.empty() && file.parent_path() == directory) container_files.insert(file.filename().string());
      if (WildcardMatch(name, pattern) || pattern == "*.*") list.push_back(name);
    }
  }
  for (const auto& name : listing->Names()) {
    if (!m_drivers.IsTableFile(name, *listing) || !WildcardMatch(name, pattern) || container_files.contains(name)) continue;
    // Checked after the filters, so a badly encoded name stops the listing only when it would be
    // part of it.
    RefuseNameNotUtf8(database->directory, name);
    list.push_back(extensions ? name : std::filesystem::path(name).stem().string());
  }
  std::sort(list.begin(), list.end());
}

std::vector<std::string> Session::GetLinkedTables(const std::string& database_name) {
  const auto database = OpenDatabase(database_name);
  const Driver* driver = database->file_driver;
  if (driver == nullptr) return {};
  return driver->ListLinkedTables(database->database_file, m_driver_states.Of(*driver));
}

std::vector<ViewDefinition> Session::GetViews(const std::string& database_name) {
  const auto database = OpenDatabase(database_name);
  std::vector<ViewDefinition> views;
  // A source that fails adds no views but leaves those of the others in place. Only engine errors
  // become warnings; anything else ends the call, as does a failure to open the database.
  const auto read = [&](const Driver& driver, const std::filesystem::path& file) {
    try {
      auto more = driver.ListViews(file, m_driver_states.Of(driver), database->options);
      views.insert(views.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    } catch (const EDBEngineError& error) {
      m_warnings.Add("The saved queries of " + file.string() + " cannot be read, so none is listed: " + error.what());
    }
  };
  if (database->file_driver != nullptr) {
    read(*database->file_driver, database->database_file);
  } else {
    for (const auto& container : DatabasesBesideTables(*database)) read(*container.driver, container.file);
  }
  return views;
}

bool Session::IsDatabaseFile(const std::string& database_name, const std::filesystem::path& path) {
  const std::shared_ptr<const DbiDatabase> database = OpenDatabase(database_name);
  std::error_code error;
  // The weak form also accepts a path whose last parts do not exist yet, so a file about to be
  // created can be tested.
  const std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  if (error) return false;
  if (database->file_driver != nullptr) return std::filesystem::equivalent(target, database->database_file, error);
  const std::filesystem::path directory = std::filesystem::weakly_canonical(database->directory, error);
  if (error) return false;
  const std::shared_ptr<const DirectoryListing> listing = m_listings.Of(directory);
  // Goes by name alone, so it also catches a file that is not there yet.
  if (target.parent_path() == directory && m_drivers.IsDatabaseCompanionFile(target.filename().string(), *listing)) {
    return true;
  }
  // The same file under another name: a hard link. (A link of the directory leading to it is
  // resolved above.) A file with one name has no other, which spares a look at every file of a
  // large folder.
  struct stat target_status {};
  if (::stat(target.c_str(), &target_status) != 0 || target_status.st_nlink < 2) return false;
  return std::any_of(listing->Names().begin(), listing->Names().end(), [&](const std::string& name) {
    struct stat status {};
    // The name test comes first to spare a stat of unrelated files. Device and inode are compared
    // together because an inode number is unique only within its device.
    return m_drivers.IsDatabaseCompanionFile(name, *listing) && ::stat((directory / name).c_str(), &status) == 0 &&
           status.st_dev == target_status.st_dev && status.st_ino == target_status.st_ino;
  });
}

}  // namespace orvinel::engine
