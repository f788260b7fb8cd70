#pragma once

#include <string>
#include <vector>

#include "engine/record_reader.h"

namespace orvinel::testing {

// Records given in code: each row holds one value per field; rows marked deleted are skipped, as a
// reader skips deleted records, and still count in the record numbers.
class FakeRecordReader final : public engine::RecordReader {
 public:
  struct Row {
    std::vector<engine::FieldValue> values;
    bool deleted = false;
  };
  FakeRecordReader(std::vector<engine::TFieldDef> fields, std::vector<Row> rows, int code_page = 0)
      : m_fields(std::move(fields)), m_rows(std::move(rows)), m_code_page(code_page) {}

  const std::vector<engine::TFieldDef>& Fields() const override { return m_fields; }
  std::uint64_t RecordCount() const override { return m_rows.size(); }
  bool Next() override {
    do {
      ++m_current;
    } while (m_current <= m_rows.size() && m_rows[m_current - 1].deleted);
    return m_current <= m_rows.size();
  }
  std::uint64_t RecordNumber() const override { return m_current; }
  void ReadValue(int index, engine::FieldValue& value) override { value = m_rows.at(m_current - 1).values.at(index); }
  void MemoText(std::string_view bytes, std::string& text) override { text = engine::DecodeText(bytes, m_code_page); }

  // Memos and blobs handed out in pieces, as a reader of memo files does.
  void HandOutPieces() { m_hands_out_pieces = true; }
  std::optional<std::uint64_t> PiecesLength(int index) override {
    const engine::FieldValue& value = m_rows.at(m_current - 1).values.at(index);
    if (!m_hands_out_pieces || value.kind != engine::FieldValue::Kind::bytes) return std::nullopt;
    return value.text.size();
  }

 private:
  std::vector<engine::TFieldDef> m_fields;
  std::vector<Row> m_rows;
  int m_code_page = 0;
  std::size_t m_current = 0;
  bool m_hands_out_pieces = false;
};

// Value makers for tables of rows.
inline engine::FieldValue Null() { return {}; }
inline engine::FieldValue Integer(std::int64_t number) {
  engine::FieldValue value;
  value.kind = engine::FieldValue::Kind::integer;
  value.integer = number;
  return value;
}
inline engine::FieldValue Number(double number) {
  engine::FieldValue value;
  value.kind = engine::FieldValue::Kind::number;
  value.number = number;
  return value;
}
inline engine::FieldValue WithText(engine::FieldValue::Kind kind, std::string text) {
  engine::FieldValue value;
  value.kind = kind;
  value.text = std::move(text);
  return value;
}
inline engine::FieldValue Decimal(std::string text) { return WithText(engine::FieldValue::Kind::decimal, std::move(text)); }
inline engine::FieldValue Text(std::string text) { return WithText(engine::FieldValue::Kind::text, std::move(text)); }
inline engine::FieldValue Bytes(std::string bytes) { return WithText(engine::FieldValue::Kind::bytes, std::move(bytes)); }
inline engine::FieldValue Invalid(std::string reason) { return WithText(engine::FieldValue::Kind::invalid, std::move(reason)); }
inline engine::FieldValue Boolean(bool truth) {
  engine::FieldValue value;
  value.kind = engine::FieldValue::Kind::boolean;
  value.integer = truth ? 1 : 0;
  return value;
}
inline engine::FieldValue Date(int year, int month, int day) {
  engine::FieldValue value;
  value.kind = engine::FieldValue::Kind::date;
  value.date = {year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
  return value;
}
inline engine::FieldValue Time(int hour, int minute, int second, int millisecond) {
  engine::FieldValue value;
  value.kind = engine::FieldValue::Kind::time;
  value.millisecond = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
  return value;
}
inline engine::FieldValue Timestamp(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  engine::FieldValue value = Time(hour, minute, second, millisecond);
  value.kind = engine::FieldValue::Kind::timestamp;
  value.date = {year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
  return value;
}

}  // namespace orvinel::testing
