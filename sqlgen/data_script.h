#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/left_out_table.h"
#include "common/output_file.h"
#include "engine/database_snapshot.h"
#include "engine/record_reader.h"
#include "sqlgen/data_columns.h"
#include "sqlgen/data_error.h"
#include "sqlgen/data_problems.h"
#include "sqlgen/sql_maps.h"
#include "sqlgen/sql_script.h"

namespace orvinel::sqlgen {

// Told how far a table is; returns false to cancel. Called at a table's start and end and every few
// thousand rows in between.
using DataProgress = std::function<bool(const std::string& table_name, std::uint64_t rows_done,
                                        std::uint64_t rows_total)>;

// Writes the rows of tables as the loaded server section words them, to `sink` in pieces.
class DataScriptWriter {
 public:
  // `entry_count` as LoadSqlMaps returned it. Raises EDataError naming `server` when the section has
  // no data phrases. Bad values are treated as `bad_values` says (without it, as the section's
  // DataInvalid says); the reject lines go to `rejects`.
  DataScriptWriter(const SqlMaps& maps, int entry_count, const std::string& server,
                   std::function<void(std::string_view)> sink, std::optional<BadValues> bad_values = std::nullopt,
                   std::function<void(std::string_view)> rejects = [](std::string_view) {});
  ~DataScriptWriter();
  DataScriptWriter(const DataScriptWriter&) = delete;
  DataScriptWriter& operator=(const DataScriptWriter&) = delete;

  // Records each column's digest (the section's VerifyDigest) among the figures of the summary,
  // for the verification script; without it only counts, and a double's least and greatest value.
  void RecordDigests();
  // The DataBegin line.
  void Begin();
  // The columns of a table's rows from its fields, for the table named as the table script names
  // it, and named as the table script names them. Raises EDataError for a name longer than the
  // section's NameLimit.
  DataTable Columns(const std::vector<engine::TFieldDef>& fields, const std::string& table_name) const;
  // The rows of one table, its columns as Columns gave them for the reader's fields. Returns the
  // number of rows written. A memo or blob file that is not there leaves its field NULL (with
  // BadValues::stop its error passes on).
  std::uint64_t WriteTable(const DataTable& table, engine::RecordReader& reader, const DataProgress& progress = {});
  // The same, with the columns of the reader's fields.
  std::uint64_t WriteTable(const std::string& table_name, engine::RecordReader& reader,
                           const DataProgress& progress = {});
  // A comment in place of the rows of a table left out, with the reason.
  void LeftOut(const std::string& table_name, const std::string& reason);
  // The DataEnd line; with BadValues::stop raises EDataError listing the values the server cannot
  // hold, if any.
  void End();
  // What each table's rows came to.
  const DataSummary& Summary() const;
  // Whether any reject line was written.
  bool AnyRejects() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// The rows each table received, what was set aside, and the tables left out.
struct DataScriptCounts {
  std::vector<std::pair<std::string, std::uint64_t>> tables;
  DataSummary summary;
  std::vector<LeftOutTable> left_out;
};

// Where the bad values of a data script go.
struct BadValueOptions {
  std::optional<BadValues> policy;    // the section's DataInvalid without it
  std::filesystem::path reject_file;  // RejectFileOf(data script) when empty
};

// The reject file beside a data script: its name with ".rejects.tsv" for its extension.
std::filesystem::path RejectFileOf(const std::filesystem::path& data_file);

// Opens the records of one table of a snapshot.
using RecordOpener = std::function<std::unique_ptr<engine::RecordReader>(const engine::TableSnapshot& table)>;

// How the data script's snapshot is read: every table, even after one that cannot be read, and
// the masters, so that the data script leaves out what the table script leaves out.
inline constexpr engine::SnapshotReading kDataReading{.masters = true, .past_failure = true};

// The data script of the snapshot's tables, masters before dependents as in the table script, for
// the server section "[" + target + "]", written into `output`, one of the run's `outputs`. A table
// left out by the table script, or whose records cannot be opened, is left out with a comment saying
// why; columns are named as engine::TargetColumnNames says. Rows and values set aside go to the
// reject file (bad_values.reject_file, else RejectFileOf(output)), added to `outputs` with the first
// of them, so that it takes its name with the data script; the summary names it. With `digests` the
// summary's figures hold each column's digest (see DataScriptWriter::RecordDigests).
DataScriptCounts WriteDataScript(const engine::DatabaseSnapshot& snapshot, const RecordOpener& open_records,
                                 const std::string& target, SqlContext& context, OutputSet& outputs,
                                 OutputFile& output, const DataProgress& progress = {},
                                 const BadValueOptions& bad_values = {}, bool digests = false);
// The same as a run of its own, to `file`: a failure or a cancel leaves no file and earlier files
// as they were; with nothing set aside an earlier reject file is removed.
DataScriptCounts WriteDataScript(const engine::DatabaseSnapshot& snapshot, const RecordOpener& open_records,
                                 const std::string& target, SqlContext& context, const std::filesystem::path& file,
                                 const DataProgress& progress = {}, const BadValueOptions& bad_values = {},
                                 bool digests = false);
// After the run's outputs took their names: removes an earlier reject file (a regular file, not a
// device or a link) when nothing was set aside this time, so that a stale one never misleads.
void RemoveStaleRejectFile(const DataSummary& summary, const std::filesystem::path& reject_file);

}  // namespace orvinel::sqlgen
