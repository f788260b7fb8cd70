#include "sqlgen/data_script.h"

#include <algorithm>
#include <new>

#include "common/text_file.h"
#include "sqlgen/copy_rows.h"
#include "sqlgen/data_output.h"
#include "sqlgen/data_problems.h"
#include "sqlgen/data_settings.h"
#include "sqlgen/insert_rows.h"
#include "sqlgen/phrase_format.h"
#include "sqlgen/process_sql_tables.h"
#include "sqlgen/sql_map_file.h"
#include "sqlgen/value_text.h"

namespace orvinel::sqlgen {
namespace {

constexpr std::uint64_t kProgressRows = 4096;

struct RowsWritten {
  std::uint64_t rows = 0;
  std::int64_t highest = 0;  // the highest autoincrement value
};

// Memos and blobs longer than this are read in pieces, where the reader can, and written as they
// are read: memory does not grow with the longest value.
constexpr std::uint64_t kPiecedValueBytes = 4 << 20;

// The current record's values, and which of them are long values left to be read in pieces.
struct RecordValues {
  std::vector<engine::FieldValue> values;
  std::vector<bool> pieced;
  std::vector<bool> may_piece;  // per column: a memo or blob whose literal can be written in pieces
};

// Memo and blob columns may be written in pieces unless the section formats a value as a whole.
std::vector<bool> MayPiece(const DataSettings& settings, const DataTable& table) {
  std::vector<bool> may_piece;
  for (const auto& column : table.columns) {
    may_piece.push_back(column.value_class != ValueClass::plain && (settings.copy_mode || column.format.simple));
  }
  return may_piece;
}

// Reads the current record's values. A value too large for the memory left is an error naming
// table, record and field: after a failed read the record is read again a field at a time.
void ReadValues(engine::RecordReader& reader, const DataTable& table, std::vector<engine::FieldValue>& values) {
  try {
    reader.ReadValues(values);
    return;
  } catch (const std::bad_alloc&) {
    std::vector<engine::FieldValue>().swap(values);
  }
  values.resize(table.columns.size());
  for (std::size_t index = 0; index < values.size(); ++index) {
    try {
      reader.ReadValue(static_cast<int>(index), values[index]);
    } catch (const std::bad_alloc&) {
      std::vector<engine::FieldValue>().swap(values);
      throw EDataError("Table " + table.name + ", record " + std::to_string(reader.RecordNumber()) + ", field " +
                       table.columns[index].field.Name + ": there is not enough memory to read its value.");
    }
  }
}

// Reads the current record, its long values left to be read in pieces.
void ReadRecord(engine::RecordReader& reader, const DataTable& table, RecordValues& record) {
  record.pieced.assign(table.columns.size(), false);
  for (std::size_t index = 0; index < table.columns.size(); ++index) {
    if (!record.may_piece[index]) continue;
    const auto length = reader.PiecesLength(static_cast<int>(index));
    record.pieced[index] = length && *length > kPiecedValueBytes;
  }
  if (std::find(record.pieced.begin(), record.pieced.end(), true) == record.pieced.end()) {
    ReadValues(reader, table, record.values);
    return;
  }
  record.values.resize(table.columns.size());
  for (std::size_t index = 0; index < table.columns.size(); ++index) {
    if (record.pieced[index]) {
      record.values[index] = engine::FieldValue();
      continue;
    }
    try {
      reader.ReadValue(static_cast<int>(index), record.values[index]);
    } catch (const std::bad_alloc&) {
      throw EDataError("Table " + table.name + ", record " + std::to_string(reader.RecordNumber()) + ", field " +
                       table.columns[index].field.Name + ": there is not enough memory to read its value.");
    }
  }
}

template <typename Rows>
RowsWritten WriteRows(Rows& rows, const DataSettings& settings, const DataTable& table, engine::RecordReader& reader,
                      RecordValues& record, const DataProgress& progress) {
  std::vector<engine::FieldValue>& values = record.values;
  record.may_piece = MayPiece(settings, table);
  const std::uint64_t total = reader.RecordCount();
  RowsWritten written;
  rows.Start();
  if (progress && !progress(table.name, 0, total)) throw EDataCancelled();
  while (reader.Next()) {
    ReadRecord(reader, table, record);
    if (table.autoinc && values[*table.autoinc].kind == engine::FieldValue::Kind::integer) {
      written.highest = std::max(written.highest, values[*table.autoinc].integer);
    }
    try {
      rows.Add(reader.RecordNumber(), values, record.pieced);
    } catch (const std::bad_alloc&) {
      throw EDataError("Table " + table.name + ", record " + std::to_string(reader.RecordNumber()) +
                       ": there is not enough memory to write the record.");
    }
    ++written.rows;
    if (progress && written.rows % kProgressRows == 0 && !progress(table.name, written.rows, total)) {
      throw EDataCancelled();
    }
  }
  rows.Finish();
  return written;
}

}  // namespace

struct DataScriptWriter::State {
  State(const SqlMaps& maps, int entry_count, const std::string& server, std::function<void(std::string_view)> sink)
      : settings(maps, entry_count, server),
        output(std::move(sink)),
        problems(settings.phrases.DataInvalid, server),
        value_text(settings, problems) {}

  DataSettings settings;
  DataOutput output;
  DataProblems problems;
  ValueText value_text;
  RecordValues record;  // the current record's
};

DataScriptWriter::DataScriptWriter(const SqlMaps& maps, int entry_count, const std::string& server,
                                   std::function<void(std::string_view)> sink)
    : m_state(std::make_unique<State>(maps, entry_count, server, std::move(sink))) {}

DataScriptWriter::~DataScriptWriter() = default;

const std::vector<std::string>& DataScriptWriter::Replaced() const { return m_state->problems.Replaced(); }

void DataScriptWriter::Begin() {
  const tSQLStrings& phrases = m_state->settings.phrases;
  if (!phrases.DataBegin.empty()) m_state->output.Line(phrases.DataBegin);
}

void DataScriptWriter::End() {
  const tSQLStrings& phrases = m_state->settings.phrases;
  if (!phrases.DataEnd.empty()) m_state->output.Line(phrases.DataEnd);
  m_state->problems.RaiseIfAny();
  m_state->output.Flush();
}

DataTable DataScriptWriter::Columns(const std::vector<engine::TFieldDef>& fields,
                                    const std::string& table_name) const {
  return DataTableOf(m_state->settings, fields, table_name);
}

std::uint64_t DataScriptWriter::WriteTable(const std::string& table_name, engine::RecordReader& reader,
                                           const DataProgress& progress) {
  return WriteTable(Columns(reader.Fields(), table_name), reader, progress);
}

std::uint64_t DataScriptWriter::WriteTable(const DataTable& table, engine::RecordReader& reader,
                                           const DataProgress& progress) {
  State& state = *m_state;
  const tSQLStrings& phrases = state.settings.phrases;
  state.value_text.StartTable(table.name, reader);
  state.output.Line(phrases.StartComment + " Data of table " + CommentText(table.name, phrases) + "  " +
                    phrases.EndComment);
  const std::string autoinc_name = table.autoinc ? table.columns[*table.autoinc].field.Name : std::string();
  if (table.autoinc && !phrases.DataIdentityStart.empty()) {
    state.output.Line(FormatPhrase(phrases.DataIdentityStart, {table.base_name, autoinc_name}));
  }
  RowsWritten written;
  if (state.settings.copy_mode) {
    CopyRows rows(state.output, state.value_text, table);
    written = WriteRows(rows, state.settings, table, reader, state.record, progress);
  } else {
    InsertRows rows(state.settings, state.output, state.value_text, table);
    written = WriteRows(rows, state.settings, table, reader, state.record, progress);
  }
  if (table.autoinc && !phrases.DataIdentityRestart.empty()) {
    state.output.Line(FormatPhrase(phrases.DataIdentityRestart,
                                   {table.base_name, autoinc_name, written.highest, written.highest + 1}));
  }
  state.output.Line("");
  if (progress && !progress(table.name, written.rows, reader.RecordCount())) throw EDataCancelled();
  return written.rows;
}

DataScriptCounts WriteDataScript(const engine::DatabaseSnapshot& snapshot, const RecordOpener& open_records,
                                 const std::string& target, SqlContext& context, const std::filesystem::path& file,
                                 const DataProgress& progress) {
  // A section of its own: phrases an earlier load left behind must not word this server's data.
  SqlMaps maps;
  const int entry_count = LoadSqlMaps(context.map_path, "[" + target + "]", maps, context.notices);
  if (entry_count == 0) {
    throw EDataError("No section [" + target + "] with field types in " + context.map_path.string() +
                     ": no data script can be written for " + target + ".");
  }
  DataScriptCounts counts;
  AtomicFileWriter output(file);
  DataScriptWriter writer(maps, entry_count, target, [&](std::string_view bytes) { output.Write(bytes); });
  writer.Begin();
  for (const auto& name : TablesInScriptOrder(snapshot)) {
    const auto& table = *std::find_if(snapshot.tables.begin(), snapshot.tables.end(),
                                      [&](const engine::TableSnapshot& entry) { return entry.name == name; });
    table.ThrowIfUnread();
    const auto reader = open_records(table);
    counts.tables.emplace_back(name, writer.WriteTable(writer.Columns(table.fields, name), *reader, progress));
  }
  writer.End();
  output.Commit();
  if (!writer.Replaced().empty()) {
    std::string text = std::to_string(writer.Replaced().size()) + " values were written as NULL:";
    for (std::size_t i = 0; i < writer.Replaced().size() && i < kMaxReportedProblems; ++i) {
      text += "\n" + writer.Replaced()[i];
    }
    context.notices.ShowMessage(text);
  }
  return counts;
}

}  // namespace orvinel::sqlgen
