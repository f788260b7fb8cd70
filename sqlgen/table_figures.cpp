#include "sqlgen/table_figures.h"

#include <algorithm>
#include <chrono>

namespace orvinel::sqlgen {
namespace {

using Kind = engine::FieldValue::Kind;

// A batch of canonical texts goes to a thread of its own once it holds this many bytes; so many
// batches are hashed at once before the rows wait for the oldest.
constexpr std::size_t kDigestBatchBytes = 1 << 20;
constexpr std::size_t kDigestThreads = 4;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

std::string_view FigureKindName(FigureKind kind) {
  switch (kind) {
    case FigureKind::integer: return "integer";
    case FigureKind::decimal: return "decimal";
    case FigureKind::number: return "double";
    case FigureKind::logical: return "logical";
    case FigureKind::date: return "date";
    case FigureKind::time: return "time";
    case FigureKind::timestamp: return "timestamp";
    case FigureKind::text: return "text";
    case FigureKind::binary: return "binary";
  }
  return {};
}

FigureKind FigureKindOf(const DataColumn& column) {
  if (column.value_class == ValueClass::binary) return FigureKind::binary;
  switch (column.field.DataType) {
    case engine::ftSmallint: case engine::ftInteger: case engine::ftWord: case engine::ftAutoInc:
    case engine::ftLargeint:
      return FigureKind::integer;
    case engine::ftFloat: case engine::ftCurrency: case engine::ftBCD:
      // A double kept in an exact numeric column is held as its digits.
      return column.numeric ? FigureKind::decimal : FigureKind::number;
    case engine::ftBoolean: return FigureKind::logical;
    case engine::ftDate: return FigureKind::date;
    case engine::ftTime: return FigureKind::time;
    case engine::ftDateTime: return FigureKind::timestamp;
    default: return FigureKind::text;
  }
}

void AppendShortestDecimal(std::string& out, std::string_view decimal) {
  bool negative = false;
  if (!decimal.empty() && (decimal.front() == '-' || decimal.front() == '+')) {
    negative = decimal.front() == '-';
    decimal.remove_prefix(1);
  }
  const auto point = decimal.find('.');
  std::string_view whole = decimal.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view{} : decimal.substr(point + 1);
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (whole.empty() && fraction.empty()) {
    out += '0';
    return;
  }
  if (negative) out += '-';
  out += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
}

std::string ShortestDecimal(std::string_view decimal) {
  std::string text;
  AppendShortestDecimal(text, decimal);
  return text;
}

FiguresRecorder::FiguresRecorder(std::optional<DigestKind> digest) : m_kind(digest) {
  if (digest) m_digest.emplace(*digest);
}

void FiguresRecorder::StartTable(const DataTable& table) {
  m_table = &table;
  m_columns.clear();
  for (const auto& column : table.columns) {
    ColumnFigures figures;
    figures.name = column.field.Name;
    figures.kind = FigureKindOf(column);
    if (m_kind && figures.kind != FigureKind::number) figures.digest = 0;
    m_columns.push_back(std::move(figures));
  }
  m_present.assign(table.columns.size(), false);
  m_number.assign(table.columns.size(), 0);
  m_hashed.assign(table.columns.size(), false);
  m_hash.assign(table.columns.size(), 0);
}

void FiguresRecorder::StartRow() {
  std::fill(m_present.begin(), m_present.end(), false);
  std::fill(m_hashed.begin(), m_hashed.end(), false);
  // The values of a row set aside go again.
  m_batch.bytes.resize(m_kept.bytes);
  m_batch.ends.resize(m_kept.values);
  m_batch.columns.resize(m_kept.values);
}

std::size_t FiguresRecorder::IndexOf(const DataColumn& column) const {
  return static_cast<std::size_t>(&column - m_table->columns.data());
}

void FiguresRecorder::EndValue(std::size_t index) {
  m_batch.ends.push_back(static_cast<std::uint32_t>(m_batch.bytes.size()));
  m_batch.columns.push_back(static_cast<std::uint32_t>(index));
}

void FiguresRecorder::Value(const DataColumn& column, const engine::FieldValue& value, std::string_view text) {
  const std::size_t index = IndexOf(column);
  if (m_present[index]) return;
  m_present[index] = true;
  const FigureKind kind = m_columns[index].kind;
  if (kind == FigureKind::number) {
    m_number[index] = value.number;
    return;
  }
  if (!m_kind) return;
  std::string& bytes = m_batch.bytes;
  switch (kind) {
    case FigureKind::decimal: AppendShortestDecimal(bytes, text); break;
    case FigureKind::logical: bytes += value.integer != 0 ? '1' : '0'; break;
    case FigureKind::timestamp:
      bytes += text;
      // A date alone in a timestamp column is held as its midnight.
      if (value.kind == Kind::date) bytes += " 00:00:00.000";
      break;
    case FigureKind::binary: bytes += value.text; break;
    default: bytes += text; break;
  }
  EndValue(index);
}

void FiguresRecorder::StartPieces(const DataColumn& column) { m_pieced = IndexOf(column); }

void FiguresRecorder::Piece(std::string_view text) {
  if (!m_digest) return;
  if (m_columns[m_pieced].kind != FigureKind::binary) {
    m_digest->Add(text);
    return;
  }
  m_bytes.clear();
  for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
    m_bytes += static_cast<char>(HexDigit(text[at]) << 4 | HexDigit(text[at + 1]));
  }
  m_digest->Add(m_bytes);
}

void FiguresRecorder::FinishPieces(bool present) {
  m_present[m_pieced] = present;
  if (!m_digest) return;
  m_hash[m_pieced] = m_digest->Finish();
  m_hashed[m_pieced] = present;
}

void FiguresRecorder::KeepRow() {
  for (std::size_t index = 0; index < m_columns.size(); ++index) {
    if (!m_present[index]) continue;
    ColumnFigures& figures = m_columns[index];
    ++figures.values;
    if (m_hashed[index]) *figures.digest += m_hash[index];
    if (figures.kind == FigureKind::number) {
      const double number = m_number[index];
      figures.least = figures.least ? std::min(*figures.least, number) : number;
      figures.greatest = figures.greatest ? std::max(*figures.greatest, number) : number;
    }
  }
  if (m_batch.bytes.size() >= kDigestBatchBytes) HashBatch();
  m_kept = {m_batch.bytes.size(), m_batch.ends.size()};
}

void FiguresRecorder::HashBatch() {
  if (m_batch.ends.empty()) return;
  while (!m_hashing.empty() && (m_hashing.size() >= kDigestThreads ||
                                m_hashing.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    AddOldestSums();
  }
  const auto hash = [](DigestKind kind, DigestBatch batch, std::size_t column_count) {
    ValueDigest digest(kind);
    HashedBatch hashed{std::vector<std::uint64_t>(column_count, 0), {}};
    std::uint32_t start = 0;
    for (std::size_t value = 0; value < batch.ends.size(); ++value) {
      digest.Add(std::string_view(batch.bytes).substr(start, batch.ends[value] - start));
      hashed.sums[batch.columns[value]] += digest.Finish();
      start = batch.ends[value];
    }
    hashed.batch = std::move(batch);
    return hashed;
  };
  m_hashing.push_back(std::async(std::launch::async, hash, *m_kind, std::move(m_batch), m_columns.size()));
  m_batch = {};
  if (!m_spare.empty()) {
    m_batch = std::move(m_spare.back());
    m_spare.pop_back();
  }
}

void FiguresRecorder::AddOldestSums() {
  HashedBatch hashed = m_hashing.front().get();
  m_hashing.pop_front();
  for (std::size_t index = 0; index < hashed.sums.size(); ++index) {
    if (m_columns[index].digest) *m_columns[index].digest += hashed.sums[index];
  }
  hashed.batch.bytes.clear();
  hashed.batch.ends.clear();
  hashed.batch.columns.clear();
  m_spare.push_back(std::move(hashed.batch));
}

std::vector<ColumnFigures> FiguresRecorder::TakeColumns() {
  StartRow();
  HashBatch();
  m_kept = {};
  while (!m_hashing.empty()) AddOldestSums();
  std::vector<ColumnFigures> columns = std::move(m_columns);
  m_columns.clear();
  return columns;
}

}  // namespace orvinel::sqlgen
