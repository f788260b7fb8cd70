#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/left_out_table.h"
#include "engine/database_snapshot.h"
#include "engine/record_reader.h"
#include "sqlgen/data_columns.h"
#include "sqlgen/data_error.h"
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
  // no data phrases.
  DataScriptWriter(const SqlMaps& maps, int entry_count, const std::string& server,
                   std::function<void(std::string_view)> sink);
  ~DataScriptWriter();
  DataScriptWriter(const DataScriptWriter&) = delete;
  DataScriptWriter& operator=(const DataScriptWriter&) = delete;

  // The DataBegin line.
  void Begin();
  // The columns of a table's rows from its fields, for the table named as the table script names
  // it, and named as the table script names them. Raises EDataError for a name longer than the
  // section's NameLimit.
  DataTable Columns(const std::vector<engine::TFieldDef>& fields, const std::string& table_name) const;
  // The rows of one table, its columns as Columns gave them for the reader's fields. Returns the
  // number of rows.
  std::uint64_t WriteTable(const DataTable& table, engine::RecordReader& reader, const DataProgress& progress = {});
  // The same, with the columns of the reader's fields.
  std::uint64_t WriteTable(const std::string& table_name, engine::RecordReader& reader,
                           const DataProgress& progress = {});
  // A comment in place of the rows of a table left out, with the reason.
  void LeftOut(const std::string& table_name, const std::string& reason);
  // The DataEnd line; raises EDataError listing the values the server cannot hold, if any.
  void End();
  // Values written as NULL by the section's DataInvalid rule, one line each.
  const std::vector<std::string>& Replaced() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

// The rows each table received, and the tables left out.
struct DataScriptCounts {
  std::vector<std::pair<std::string, std::uint64_t>> tables;
  std::vector<LeftOutTable> left_out;
};

// Opens the records of one table of a snapshot.
using RecordOpener = std::function<std::unique_ptr<engine::RecordReader>(const engine::TableSnapshot& table)>;

// How the data script's snapshot is read: every table, even after one that cannot be read, and
// the masters, so that the data script leaves out what the table script leaves out.
inline constexpr engine::SnapshotReading kDataReading{.masters = true, .past_failure = true};

// The data script of the snapshot's tables, masters before dependents as in the table script, for
// the server section "[" + target + "]", written atomically to `file`: a failure or a cancel
// leaves no file and an earlier file as it was. The tables the table script leaves out, and those
// whose records cannot be opened, are left out with a comment saying why; columns are named as
// engine::TargetColumnNames says.
DataScriptCounts WriteDataScript(const engine::DatabaseSnapshot& snapshot, const RecordOpener& open_records,
                                 const std::string& target, SqlContext& context, const std::filesystem::path& file,
                                 const DataProgress& progress = {});

}  // namespace orvinel::sqlgen
