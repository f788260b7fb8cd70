#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record_reader.h"
#include "sqlgen/data_columns.h"
#include "sqlgen/data_problems.h"
#include "sqlgen/data_settings.h"
#include "sqlgen/table_figures.h"

namespace orvinel::sqlgen {

// A value's text before its column's format: numbers and exact decimals as digits, logicals as the
// section writes them, dates yyyy-mm-dd, times hh:mm:ss.zzz, text and memos as UTF-8, binary values
// as hex digits. A value the server cannot hold (by the column's type or the section's limits) is
// a problem of the current row (see DataProblems) and comes out as NULL.
class ValueText {
 public:
  ValueText(const DataSettings& settings, DataProblems& problems) : m_settings(settings), m_problems(problems) {}

  // The table whose values follow, and its reader, which turns memo bytes into text.
  void StartTable(const std::string& table_name, engine::RecordReader& reader);
  // Reads the value of record `record` into Text(); false for NULL.
  bool Read(std::uint64_t record, const DataColumn& column, const engine::FieldValue& value);
  // The text Read gave, valid until the next Read or the next record is read.
  std::string_view Text() const { return m_text; }
  // Whether Text() is text, not digits or hex.
  bool IsText() const { return m_is_text; }
  DataProblems& Problems() { return m_problems; }
  // Where the values read are recorded, none by default.
  void RecordIn(FiguresRecorder* figures) { m_figures = figures; }

  // A long value the reader hands out in pieces, field `index` of the current record: its text
  // as Read would give it (for a binary column, the hex digits), piece by piece to `take`.
  // Returns why the value cannot be decoded (ValuePieces::Failure), empty when it can.
  std::string ReadPieces(const DataColumn& column, int index, const std::function<void(std::string_view)>& take);
  // Reads such a value once for the checks Read makes: false, the problem added to the current
  // row, for a value the server cannot hold (then NULL). `take` sees the pieces ReadPieces gives.
  bool CheckPieces(const DataColumn& column, int index, const std::function<void(std::string_view)>& take);
  // Settles the current row's problems (DataProblems::FinishRow); the long values marked in
  // `pieced` are read once more for their canonical text in the reject lines.
  bool FinishRow(std::uint64_t record, const std::vector<engine::FieldValue>& values, const std::vector<bool>& pieced);

 private:
  bool Format(const DataColumn& column, const engine::FieldValue& value);
  bool FormatNumber(const DataColumn& column, const engine::FieldValue& value);
  bool FormatDate(const DataColumn& column, const engine::FieldValue& value);
  bool FormatText(const DataColumn& column, const engine::FieldValue& value);
  bool KeepsDecimal(const DataColumn& column, const engine::FieldValue& value, std::string_view decimal);
  bool FitsColumn(const DataColumn& column, const engine::FieldValue& value, std::string_view decimal);
  void Problem(const DataColumn& column, const engine::FieldValue& value, ProblemKind kind, const std::string& reason);

  const DataSettings& m_settings;
  DataProblems& m_problems;
  std::string m_table_name;
  engine::RecordReader* m_reader = nullptr;
  FiguresRecorder* m_figures = nullptr;
  std::string m_raw;
  // `m_raw`, or the text the reader decoded into the value, which serves until the next record.
  std::string_view m_text;
  bool m_is_text = false;
};

}  // namespace orvinel::sqlgen
