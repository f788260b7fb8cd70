#include "tests/support/row_dump.h"

#include <algorithm>

#include "engine/record_reader.h"

namespace orvinel::test {

namespace {

void AppendValue(const engine::TFieldDef& field, engine::FieldValue& value, bool memos_as_bytes, std::string& text) {
  // Memos are read as text but answered as blobs: the hash of their bytes.
  if (memos_as_bytes && value.kind == engine::FieldValue::Kind::text && field.DataType == engine::ftMemo) {
    value.kind = engine::FieldValue::Kind::bytes;
  }
  text += CanonicalValue(value);
}

}  // namespace

RowDump DumpRows(engine::RecordReader& reader, bool memos_as_bytes) {
  RowDump dump;
  engine::FieldValue value;
  const int field_count = static_cast<int>(reader.Fields().size());
  while (reader.Next()) {
    for (int field = 0; field < field_count; ++field) {
      reader.ReadValue(field, value);
      if (field > 0) dump.text += '\t';
      AppendValue(reader.Fields()[field], value, memos_as_bytes, dump.text);
    }
    dump.text += '\n';
    ++dump.rows;
  }
  return dump;
}

RowDump DumpValueRows(const std::vector<engine::TFieldDef>& fields,
                      const std::vector<std::vector<engine::FieldValue>>& rows, bool memos_as_bytes) {
  RowDump dump;
  for (const auto& row : rows) {
    for (std::size_t field = 0; field < fields.size() && field < row.size(); ++field) {
      engine::FieldValue value = row[field];
      if (field > 0) dump.text += '\t';
      AppendValue(fields[field], value, memos_as_bytes, dump.text);
    }
    dump.text += '\n';
    ++dump.rows;
  }
  return dump;
}

ValueInPieces ReadInPieces(engine::RecordReader& reader, int field, std::size_t piece_size) {
  ValueInPieces read;
  const auto pieces = reader.ReadPieces(field);
  const auto memo_text = reader.MemoTextInPieces(field);
  for (std::string piece; pieces->Next(piece, piece_size);) {
    read.longest_piece = std::max(read.longest_piece, piece.size());
    read.bytes += piece;
    memo_text->Decode(piece, read.text);
  }
  memo_text->Finish(read.text);
  read.failure = pieces->Failure();
  return read;
}

}  // namespace orvinel::test
