#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/record_reader.h"
#include "sqlgen/data_columns.h"
#include "sqlgen/value_digest.h"

namespace orvinel::sqlgen {

// How a column's values are told apart on the server, by what the server holds: each kind but
// `number` by the hash of a canonical text (integers and exact decimals as their shortest digits,
// "1.5", "-12"; logicals "1" or "0"; dates yyyy-mm-dd; times hh:mm:ss.zzz; timestamps
// "yyyy-mm-dd hh:mm:ss.zzz"; text as UTF-8; binary values as their bytes); doubles, whose text
// differs from server to server, by their least and greatest value.
enum class FigureKind : std::uint8_t { integer, decimal, number, logical, date, time, timestamp, text, binary };
std::string_view FigureKindName(FigureKind kind);
FigureKind FigureKindOf(const DataColumn& column);

// What the values of one column written came to.
struct ColumnFigures {
  std::string name;  // as the table script names it
  FigureKind kind = FigureKind::text;
  std::uint64_t values = 0;             // values that are not NULL
  std::optional<std::uint64_t> digest;  // the sum of their hash numbers, where the section names a digest
  std::optional<double> least;          // a double column's least and greatest value
  std::optional<double> greatest;
};

// An exact decimal's shortest text: no sign "+", no leading zeros but the one before the point,
// no trailing zeros after it, no point without digits after it, "0" for minus zero.
std::string ShortestDecimal(std::string_view decimal);
void AppendShortestDecimal(std::string& out, std::string_view decimal);

// The canonical texts of values written, each with its column, to be hashed together.
struct DigestBatch {
  std::string bytes;
  std::vector<std::uint32_t> ends;     // where each value's text ends in `bytes`
  std::vector<std::uint32_t> columns;  // each value's column
};

// Records the figures of each column while the rows of a table are written: a row's values are
// held until the row is known to be written, so that rows set aside leave no trace. The values'
// digests cost more than writing the rows: their texts are hashed a batch at a time on threads of
// their own while the rows are written.
class FiguresRecorder {
 public:
  // Without a digest only counts (and a double's least and greatest value) are recorded.
  explicit FiguresRecorder(std::optional<DigestKind> digest);

  void StartTable(const DataTable& table);
  void StartRow();
  // A value of the current row that is not NULL, with its text as ValueText gave it; the same
  // value again (read twice for its row's statement) counts once.
  void Value(const DataColumn& column, const engine::FieldValue& value, std::string_view text);
  // A long value of the current row, handed over in pieces of the text ValueText gives (a binary
  // value's as hex digits); `present` is false when it is written as NULL after all. It is hashed
  // as it comes.
  void StartPieces(const DataColumn& column);
  void Piece(std::string_view text);
  void FinishPieces(bool present);
  // The current row was written.
  void KeepRow();
  // The figures of the table's columns, once every batch is hashed; the next table starts empty.
  std::vector<ColumnFigures> TakeColumns();

 private:
  std::size_t IndexOf(const DataColumn& column) const;
  // The canonical text of value `index` of the current row is in the batch up to its end.
  void EndValue(std::size_t index);
  void HashBatch();
  void AddOldestSums();

  std::optional<DigestKind> m_kind;
  std::optional<ValueDigest> m_digest;  // for long values
  const DataTable* m_table = nullptr;
  std::vector<ColumnFigures> m_columns;
  // The current row's values: present or NULL, a double's number, a long value's hash number; the
  // others' canonical texts follow those of the rows kept in the batch.
  std::vector<bool> m_present;
  std::vector<double> m_number;
  std::vector<bool> m_hashed;
  std::vector<std::uint32_t> m_hash;
  std::size_t m_pieced = 0;  // the column of the long value in pieces
  std::string m_bytes;
  DigestBatch m_batch;
  struct BatchSize {
    std::size_t bytes = 0;
    std::size_t values = 0;
  };
  BatchSize m_kept;  // the part of the batch that rows kept fill
  // Each batch being hashed: its sums by column, and the batch back, so that its memory serves
  // the next one.
  struct HashedBatch {
    std::vector<std::uint64_t> sums;
    DigestBatch batch;
  };
  std::deque<std::future<HashedBatch>> m_hashing;
  std::vector<DigestBatch> m_spare;
};

}  // namespace orvinel::sqlgen
