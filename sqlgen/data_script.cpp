/*
 * Writes the rows of a database's tables as a data script, in INSERT or COPY form as the section's
 * settings say. WriteDataScript loads the section, finds the tables to leave out and drives a
 * DataScriptWriter through Begin, one WriteTable or LeftOut a table, and End. Within a table,
 * WriteRows moves each record from the reader into a shared RecordValues and on to the row writer,
 * which appends to the output. Problems and column figures are gathered on the way in the writer's
 * State. Bad values under the `stop` policy raise their error only in End, and the overload that
 * takes a file commits it after that.
 */
#include "sqlgen/data_script.h"

#include <algorithm>
#include <new>
#include <optional>

#include "common/line_sink.h"
#include "common/text_file.h"
#include "engine/dbi_errors.h"
#include "sqlgen/copy_rows.h"
#include "sqlgen/data_output.h"
#include "sqlgen/data_problems.h"
#include "sqlgen/data_settings.h"
#include "sqlgen/insert_rows.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/process_sql_tables.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/value_text.h"

namespace orvinel::sqlgen {
namespace {

// How many records pass between two calls of the progress function, which are also the points
// where the user can cancel within a table.
constexpr std::uint64_t kProgressRows = 4096;

class SilentNotices final : public Notices {
 public:
  void ShowMessage(const std::string&) override {}
  void ShowError(const std::string&) override {}
};

struct RowsWritten {
  std::uint64_t rows = 0;
  std::int64_t highest = 0;  // the highest autoincrement value
};

// Under `stop` a missing memo or blob file is not excused: the reader's error goes on to the
// caller and ends the run.
bool IsMissingFile(const engine::EDBEngineError& error, const DataProblems& problems) {
  return error.ErrorCode() == engine::DBIERR_BLOBFILEMISSING && problems.Policy() != BadValues::stop;
}

// Memos and blobs longer than this are read in pieces, where the reader can, and written as they
// are read: memory does not grow with the longest value.
constexpr std::uint64_t kPiecedValueBytes = 4 << 20;

// The current record's values, and which of them are long values left to be read in pieces.
struct RecordValues {
  std::vector<engine::FieldValue> values;
  std::vector<bool> pieced;
  std::vector<bool> may_piece;  // per column: a memo or blob whose literal can be written in pieces
  // Once a memo or blob file has been found missing, the table's records are read value by value,
  // and each value kept in that file is NULL.
  bool value_by_value = false;
};

// Memo and blob columns may be written in pieces unless the section formats a value as a whole.
std::vector<bool> MayPiece(const DataSettings& settings, const DataTable& table) {
  std::vector<bool> may_piece;
  for (const auto& column : table.columns) {
    // For COPY any format will do, because CopyRows puts prefix and suffix around the pieces; for
    // INSERT it depends on the column's format.
    may_piece.push_back(column.value_class != ValueClass::plain && (settings.copy_mode || column.format.simple));
  }
  return may_piece;
}

std::string NoMemoryToRead(const engine::RecordReader& reader, const DataTable& table, std::size_t index) {
  return "Table " + table.name + ", record " + std::to_string(reader.RecordNumber()) + ", field " +
         table.columns[index].field.Name + ": there is not enough memory to read its value.";
}

void ReadValue(engine::RecordReader& reader, const DataTable& table, RecordValues& record, std::size_t index,
               DataProblems& problems) {
  engine::FieldValue& value = record.values[index];
  try {
    reader.ReadValue(static_cast<int>(index), value);
  } catch (const engine::EDBEngineError& error) {
    if (!IsMissingFile(error, problems)) throw;
    value.kind = engine::FieldValue::Kind::null;
    std::string reason = error.what();
    // The error's text may run over several lines; the reason is kept on one.
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    problems.MissingFile(table.columns[index].field.Name, reason);
  } catch (const std::bad_alloc&) {
    // Gives the values' memory back before the message is built; clear() would keep the vector's
    // own storage.
    std::vector<engine::FieldValue>().swap(record.values);
    throw EDataError(NoMemoryToRead(reader, table, index));
  }
}

// Whether value `index` of the current record is a long value to be read in pieces.
bool IsPieced(engine::RecordReader& reader, RecordValues& record, std::size_t index, const DataProblems& problems) {
  // Asked first, so the reader is not queried for the length of columns that are always read
  // whole.
  if (!record.may_piece[index]) return false;
  try {
    const auto length = reader.PiecesLength(static_cast<int>(index));
    // A value without a known length is read whole, and so is one of exactly 4,194,304 bytes; one
    // byte more and it is read in pieces.
    return length && *length > kPiecedValueBytes;
  } catch (const engine::EDBEngineError& error) {
    if (!IsMissingFile(error, problems)) throw;
    record.value_by_value = true;  // ReadValue says so
    return false;
  }
}

// Reads the current record, its long values left to be read in pieces. A value too large for the
// memory left is an error naming table, record and field: after a failed read the record is read
// again a value at a time.
void ReadRecord(engine::RecordReader& reader, const DataTable& table, RecordValues& record, DataProblems& problems) {
  record.pieced.assign(table.columns.size(), false);
  for (std::size_t index = 0; index < table.columns.size(); ++index) {
    // This loop has to run before the test below, as IsPieced may find a file missing and set
    // value_by_value.
    record.pieced[index] = IsPieced(reader, record, index, problems);
  }
  const bool any_pieced = std::find(record.pieced.begin(), record.pieced.end(), true) != record.pieced.end();
  // The usual case, the whole record in one read. Both handlers that do not throw fall through to
  // the reading value by value.
  if (!any_pieced && !record.value_by_value) {
    try {
      reader.ReadValues(record.values);
      return;
    } catch (const engine::EDBEngineError& error) {
      if (!IsMissingFile(error, problems)) throw;
      record.value_by_value = true;
    } catch (const std::bad_alloc&) {
      // Frees what the failed read had gathered, so that the second attempt has more room. The
      // flag stays as it was: the next record is tried whole again.
      std::vector<engine::FieldValue>().swap(record.values);
    }
  }
  record.values.resize(table.columns.size());
  for (std::size_t index = 0; index < table.columns.size(); ++index) {
    if (record.pieced[index]) {
      // Drops what an earlier record left here; the row writer gets this value from the reader
      // instead.
      record.values[index] = engine::FieldValue();
    } else {
      ReadValue(reader, table, record, index, problems);
    }
  }
}

// Works with any class that has Start, Add and Finish; CopyRows and InsertRows need no common
// base. All records of the table are read here, and the count returned is of the rows written.
template <typename Rows>
RowsWritten WriteRows(Rows& rows, const DataSettings& settings, const DataTable& table, engine::RecordReader& reader,
                      RecordValues& record, DataProblems& problems, FiguresRecorder& figures,
                      const DataProgress& progress) {
  // A reference to the member, so it stays good when ReadRecord swaps the vector's contents for
  // empty ones.
  std::vector<engine::FieldValue>& values = record.values;
  record.may_piece = MayPiece(settings, table);
  // A file missing in one table says nothing about the next, so each table starts with whole
  // reads.
  record.value_by_value = false;
  const std::uint64_t total = reader.RecordCount();
  RowsWritten written;
  std::uint64_t read = 0;
  rows.Start();
  if (progress && !progress(table.name, 0, total)) throw EDataCancelled();
  while (reader.Next()) {
    ReadRecord(reader, table, record, problems);
    // Rows set aside count too: a row repaired from the reject file must not meet a taken value.
    if (table.autoinc && values[*table.autoinc].kind == engine::FieldValue::Kind::integer) {
      written.highest = std::max(written.highest, values[*table.autoinc].integer);
    }
    bool kept = false;
    // Has to come before Add, which reads the values through the ValueText that State ties to
    // these figures. KeepRow follows only when the row was written.
    figures.StartRow();
    try {
      kept = rows.Add(reader.RecordNumber(), values, record.pieced);
    } catch (const std::bad_alloc&) {
      throw EDataError("Table " + table.name + ", record " + std::to_string(reader.RecordNumber()) +
                       ": there is not enough memory to write the record.");
    }
    problems.CountRow(kept);
    if (kept) {
      ++written.rows;
      figures.KeepRow();
    }
    ++read;
    // Counts records read, not rows written, so the reports come at 4096, 8192 and so on even when
    // rows are set aside.
    if (progress && read % kProgressRows == 0 && !progress(table.name, read, total)) throw EDataCancelled();
  }
  rows.Finish();
  return written;
}

// The tables the table script leaves out, with its reasons: its decisions, without its text and
// without telling its notices again.
std::vector<LeftOutTable> TablesTheScriptLeavesOut(const engine::DatabaseSnapshot& snapshot, const std::string& target,
                                                   const std::filesystem::path& map_path) {
  SilentNotices silent;
  // Maps of its own, so that this run of the table script leaves the caller's as they are.
  SqlMaps script_maps;
  SqlContext script_context{map_path, silent, script_maps};
  DiscardedLines no_script;
  return ProcessSqlTables(snapshot, target, no_script, script_context);
}

}  // namespace

// What the writer keeps from table to table. The order of the members matters: `problems` takes
// its policy from `settings`, and `value_text` is built on both.
struct DataScriptWriter::State {
  State(const SqlMaps& maps, int entry_count, const std::string& server, std::function<void(std::string_view)> sink,
        std::optional<BadValues> bad_values, std::function<void(std::string_view)> rejects)
      : settings(maps, entry_count, server),
        output(std::move(sink)),
        problems(bad_values.value_or(SectionBadValues(settings.phrases)), server, std::move(rejects)),
        value_text(settings, problems),
        figures(std::nullopt) {
    // The address of a member is handed out, so a State must stay where it was made; the writer
    // holds it by pointer.
    value_text.RecordIn(&figures);
  }

  DataSettings settings;
  DataOutput output;
  DataProblems problems;
  ValueText value_text;
  FiguresRecorder figures;
  // Kept here and not in WriteTable, so that the next table can use the same vectors again.
  RecordValues record;  // the current record's
};

DataScriptWriter::DataScriptWriter(const SqlMaps& maps, int entry_count, const std::string& server,
                                   std::function<void(std::string_view)> sink, std::optional<BadValues> bad_values,
                                   std::function<void(std::string_view)> rejects)
    : m_state(std::make_unique<State>(maps, entry_count, server, std::move(sink), bad_values, std::move(rejects))) {}

// Defined here because the destructor needs the complete State.
DataScriptWriter::~DataScriptWriter() = default;

const DataSummary& DataScriptWriter::Summary() const { return m_state->problems.Summary(); }

bool DataScriptWriter::AnyRejects() const { return m_state->problems.AnyRejects(); }

// Assigns into the same object, so the pointer given to ValueText stays valid. Call it before the
// first table, as WriteTable starts the figures of each table on this object.
void DataScriptWriter::RecordDigests() { m_state->figures = FiguresRecorder(m_state->settings.phrases.VerifyDigest); }

void DataScriptWriter::Begin() {
  const tSQLStrings& phrases = m_state->settings.phrases;
  if (!phrases.DataBegin.empty()) m_state->output.Line(phrases.DataBegin);
}

// Leaves only a comment and an empty line in the script; the table gets no entry in the summary.
void DataScriptWriter::LeftOut(const std::string& table_name, const std::string& reason) {
  const tSQLStrings& phrases = m_state->settings.phrases;
  m_state->output.Line(phrases.StartComment + " Data of table " + CommentText(table_name, phrases) +
                       " left out: " + CommentText(reason, phrases) + " " + phrases.EndComment);
  m_state->output.Line("");
}

void DataScriptWriter::End() {
  const tSQLStrings& phrases = m_state->settings.phrases;
  if (!phrases.DataEnd.empty()) m_state->output.Line(phrases.DataEnd);
  // Raised before the last flush, so the rest of the text is not handed over. Earlier pieces may
  // have reached the sink by then: on an error its owner has to throw them away.
  m_state->problems.RaiseIfAny();
  m_state->output.Flush();
}

DataTable DataScriptWriter::Columns(const std::vector<engine::TFieldDef>& fields,
                                    const std::string& table_name) const {
  return DataTableOf(m_state->settings, fields, table_name);
}

// Takes the columns from the reader itself. They carry no policy of their own, so the run's
// applies.
std::uint64_t DataScriptWriter::WriteTable(const std::string& table_name, engine::RecordReader& reader,
                                           const DataProgress& progress) {
  return WriteTable(Columns(reader.Fields(), table_name), reader, progress);
}

// A column's position in `table` is used as the field's index in the reader, so both must list the
// fields in the same order.
std::uint64_t DataScriptWriter::WriteTable(const DataTable& table, engine::RecordReader& reader,
                                           const DataProgress& progress) {
  State& state = *m_state;
  const tSQLStrings& phrases = state.settings.phrases;
  state.value_text.StartTable(table.name, reader);
  // Adds the summary entry that the row counts, and the figures at the end of this method, go
  // into.
  state.problems.StartTable(table.name, table.bad_values);
  state.figures.StartTable(table);
  state.output.Line(phrases.StartComment + " Data of table " + CommentText(table.name, phrases) + "  " +
                    phrases.EndComment);
  const std::string autoinc_name = table.autoinc ? table.columns[*table.autoinc].field.Name : std::string();
  if (table.autoinc && !phrases.DataIdentityStart.empty()) {
    state.output.Line(FormatPhrase(phrases.DataIdentityStart, {table.base_name, autoinc_name}));
  }
  RowsWritten written;
  if (state.settings.copy_mode) {
    CopyRows rows(state.output, state.value_text, table);
    written = WriteRows(rows, state.settings, table, reader, state.record, state.problems, state.figures, progress);
  } else {
    InsertRows rows(state.settings, state.output, state.value_text, table);
    written = WriteRows(rows, state.settings, table, reader, state.record, state.problems, state.figures, progress);
  }
  if (table.autoinc && !phrases.DataIdentityRestart.empty()) {
    // Passes both the highest value and the one after it, and the phrase uses what it needs:
    // values 7, 41 and 3 give 41 and 42. A table without a positive value gives 0 and 1.
    state.output.Line(FormatPhrase(phrases.DataIdentityRestart,
                                   {table.base_name, autoinc_name, written.highest, written.highest + 1}));
  }
  state.output.Line("");
  TableSummary& summary = state.problems.Summary().tables.back();
  summary.base_name = table.base_name;
  summary.columns = state.figures.TakeColumns();
  // Even this last report can cancel the script, with all rows of the table already written.
  if (progress && !progress(table.name, written.rows, reader.RecordCount())) throw EDataCancelled();
  return written.rows;
}

// The new ending takes the place of the old one: "data.sql" gives "data.rejects.tsv".
std::filesystem::path RejectFileOf(const std::filesystem::path& data_file) {
  return std::filesystem::path(data_file).replace_extension(".rejects.tsv");
}

DataScriptCounts WriteDataScript(const engine::DatabaseSnapshot& snapshot, const RecordOpener& open_records,
                                 const std::string& target, SqlContext& context, OutputSet& outputs,
                                 OutputFile& output, const DataProgress& progress,
                                 const BadValueOptions& bad_values, bool digests) {
  // A section of its own: phrases an earlier load left behind must not word this server's data.
  SqlMaps maps;
  const int entry_count = LoadSqlMaps(context.map_path, "[" + target + "]", maps, context.notices);
  // Checked before anything is written, so a target without a usable section leaves no output
  // behind from here.
  if (entry_count == 0) {
    throw EDataError("No section [" + target + "] with field types in " + context.map_path.string() +
                     ": no data script can be written for " + target + ".");
  }
  std::vector<std::string> table_names;
  for (const auto& table : snapshot.tables) table_names.push_back(table.name);
  // The lookups below go by name alone; with two tables of one name both would find the first.
  CheckDistinctTableNames(table_names);
  DataScriptCounts counts;
  counts.left_out = TablesTheScriptLeavesOut(snapshot, target, context.map_path);
  // The pointer leads into counts.left_out and is good only until that list grows, so it is used
  // up at once in the loop.
  const auto reason_left_out = [&](const std::string& name) -> const std::string* {
    for (const auto& table : counts.left_out) {
      if (table.name == name) return &table.reason;
    }
    return nullptr;
  };
  const std::filesystem::path reject_file =
      bad_values.reject_file.empty() ? RejectFileOf(output.Path()) : bad_values.reject_file;
  // Added with the first row set aside: a data script written into a pipe needs no reject file
  // beside it until then.
  OutputFile* rejects = nullptr;
  // Both functions hold references to locals of this call, which the writer does not outlive.
  DataScriptWriter writer(
      maps, entry_count, target, [&](std::string_view bytes) { output.Write(bytes); }, bad_values.policy,
      [&](std::string_view line) {
        if (rejects == nullptr) rejects = &outputs.Add(reject_file);
        rejects->Write(line);
      });
  if (digests) writer.RecordDigests();
  writer.Begin();
  for (const auto& name : TablesInScriptOrder(snapshot)) {
    // The result is used without a test for "not found": the ordered names must all come from this
    // snapshot.
    const auto& table = *std::find_if(snapshot.tables.begin(), snapshot.tables.end(),
                                      [&](const engine::TableSnapshot& entry) { return entry.name == name; });
    if (const std::string* reason = reason_left_out(name)) {
      writer.LeftOut(name, *reason);
      continue;
    }
    std::unique_ptr<engine::RecordReader> reader;
    // Only a failure to open leaves the table out. An error while its rows are read is not caught
    // here and ends the script.
    try {
      reader = open_records(table);
    } catch (const engine::EDBEngineError&) {
      counts.left_out.push_back({name, OneLineReason(std::current_exception())});
      writer.LeftOut(name, counts.left_out.back().reason);
      continue;
    }
    DataTable columns = writer.Columns(table.fields, name);
    // The table's own setting, when it names a policy, goes before the one for the whole run.
    columns.bad_values = BadValuesNamed(table.rows.bad_values);
    counts.tables.emplace_back(name, writer.WriteTable(columns, *reader, progress));
  }
  writer.End();
  counts.summary = writer.Summary();
  if (writer.AnyRejects()) counts.summary.reject_file = reject_file.string();
  return counts;
}

DataScriptCounts WriteDataScript(const engine::DatabaseSnapshot& snapshot, const RecordOpener& open_records,
                                 const std::string& target, SqlContext& context, const std::filesystem::path& file,
                                 const DataProgress& progress, const BadValueOptions& bad_values, bool digests) {
  OutputSet outputs;
  OutputFile& output = outputs.Add(file);
  DataScriptCounts counts =
      WriteDataScript(snapshot, open_records, target, context, outputs, output, progress, bad_values, digests);
  // Reached only when the script is complete; an exception from the call above leaves before it.
  outputs.Commit();
  // Comes after the commit, so a run that fails does not remove the reject file of an earlier one.
  RemoveStaleRejectFile(counts.summary, bad_values.reject_file.empty() ? RejectFileOf(file) : bad_values.reject_file);
  return counts;
}

void RemoveStaleRejectFile(const DataSummary& summary, const std::filesystem::path& reject_file) {
  if (!summary.reject_file.empty()) return;
  // Only a file of our own kind: a device or a link given as the reject file stays.
  std::error_code error;
  // symlink_status does not follow a link, so a link to a regular file is not taken for one.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(reject_file, error))) return;
  // The error is dropped on purpose: the script is finished, and an old file that cannot be
  // removed must not make the run fail.
  std::filesystem::remove(reject_file, error);
}

}  // namespace orvinel::sqlgen
