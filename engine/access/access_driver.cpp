/*
 * Forwards the driver's calls about Access files to the functions that do the work, handing each
 * the session's record of files already probed. NewSessionState makes that record as a KeptProbes.
 * The session hands it back as a plain DriverState pointer, and ProbedIn turns it into the
 * ProbedFiles that spares an unchanged file another reading in a child process.
 */
#include "engine/access/access_driver.h"

#include "engine/access/access_guard.h"
#include "engine/access/access_table.h"

namespace orvinel::engine {
namespace {

struct KeptProbes final : DriverState {
  access::ProbedFiles files;
};

// The cast checks no type, so the state passed in must be one that this driver's NewSessionState
// made. A null state gives null, and the file is then probed at every opening.
access::ProbedFiles* ProbedIn(DriverState* session_state) {
  auto* kept = static_cast<KeptProbes*>(session_state);
  return kept != nullptr ? &kept->files : nullptr;
}

}  // namespace

// A database file in a directory of other tables is the source's all the same: never written over.
bool AccessDriver::IsTableCompanionFile(const std::string& name, const DirectoryListing&) const {
  return IsAccessDatabaseFile(name);
}

bool AccessDriver::IsDatabaseFileName(const std::filesystem::path& path) const { return IsAccessDatabaseFile(path); }

std::vector<std::string> AccessDriver::ListTables(const std::filesystem::path& file, DriverState* session_state) const {
  return ListAccessTables(file, ProbedIn(session_state));
}

std::vector<std::string> AccessDriver::ListLinkedTables(const std::filesystem::path& file,
                                                        DriverState* session_state) const {
  return ListLinkedAccessTables(file, ProbedIn(session_state));
}

std::vector<ViewDefinition> AccessDriver::ListViews(const std::filesystem::path& file, DriverState* session_state,
                                                    const DriverOptions&) const {
  return ListAccessViews(file, ProbedIn(session_state));
}

TableStructure AccessDriver::ReadStructure(const TableRequest& request) const {
  return ReadAccessTable(request.file, request.table_name, ProbedIn(request.session_state));
}

std::unique_ptr<RecordReader> AccessDriver::OpenRecords(const TableRequest& request) const {
  return OpenAccessRecords(request.file, request.table_name, ProbedIn(request.session_state));
}

std::unique_ptr<DriverState> AccessDriver::NewSessionState() const { return std::make_unique<KeptProbes>(); }

}  // namespace orvinel::engine
