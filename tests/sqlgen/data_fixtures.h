#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/sqlgen/fake_record_reader.h"

namespace orvinel::testing {

inline engine::TFieldDef FieldOf(std::string name, engine::TFieldType type, int size = 0, int precision = 0) {
  engine::TFieldDef field;
  field.Name = std::move(name);
  field.DataType = type;
  field.Size = static_cast<std::uint16_t>(size);
  field.Precision = precision;
  return field;
}

// The texts a data script must carry through unchanged: quotes and a statement after them, a
// trailing backslash, the bulk-load end mark on a line of its own, control characters, non-ASCII.
inline const std::vector<std::string>& TrickyTexts() {
  static const std::vector<std::string> texts = {
      "O'Brien \"quoted\" `tick` [bracket]",
      "x');DROP TABLE x;--",
      "ends in a backslash\\",
      "first\n\\.\nlast",
      "tab\there cr\rlf\n bell\x07 esc\x1b del\x7f",
      "\xc3\x86r\xc3\xb8 \xe2\x80\x93 \xe6\x9d\xb1\xe4\xba\xac %s %d %%",
  };
  return texts;
}

// A memo of about 70 KB and a blob of 100 KB, beyond any server's literal limit.
inline std::string LongMemo() {
  std::string text;
  for (int line = 0; text.size() < 70000; ++line) text += "Line " + std::to_string(line) + ": it's \xc3\xa4 \\ end\r\n";
  return text;
}
inline std::string LongBlob() {
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

// A table with a field of every kind a reader delivers: a row of ordinary values, one row per
// tricky text (in the text and the memo field), a deleted record, a row of blanks, and with
// `long_values` a row (ID 80) with the long memo and blob.
inline std::unique_ptr<FakeRecordReader> KindsTable(bool long_values = false) {
  std::vector<engine::TFieldDef> fields = {
      FieldOf("ID", engine::ftAutoInc),          FieldOf("Name", engine::ftString, 60),
      FieldOf("Small", engine::ftSmallint),      FieldOf("Price", engine::ftCurrency),
      FieldOf("Amount", engine::ftBCD, 4, 12),   FieldOf("Ratio", engine::ftFloat),
      FieldOf("Flag", engine::ftBoolean),        FieldOf("Born", engine::ftDate),
      FieldOf("At", engine::ftTime),             FieldOf("Stamp", engine::ftDateTime),
      FieldOf("Notes", engine::ftMemo),          FieldOf("Picture", engine::ftBlob),
  };
  std::vector<FakeRecordReader::Row> rows;
  rows.push_back({{Integer(1), Text("plain"), Integer(-32768), Number(1234.5), Decimal("-12345678.1234"),
                   Number(0.1), Boolean(true), Date(1999, 12, 31), Time(23, 59, 58, 999),
                   Timestamp(2001, 2, 3, 4, 5, 6, 7), Bytes("memo text"), Bytes(std::string("\x00\x01\xff\x7f'\\", 6))}});
  rows.push_back({{Integer(99), Text("deleted"), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
                   Null(), Null()},
                  true});
  std::int64_t id = 2;
  for (const auto& text : TrickyTexts()) {
    rows.push_back({{Integer(id * 10), Text(text), Integer(0), Number(0), Decimal("0"), Number(-2.5e-7),
                     Boolean(false), Date(1000, 1, 1), Time(0, 0, 0, 0), Timestamp(9999, 12, 31, 23, 59, 59, 999),
                     Bytes(text), Bytes("")}});
    ++id;
  }
  if (long_values) {
    rows.push_back({{Integer(80), Text("long"), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
                     Bytes(LongMemo()), Bytes(LongBlob())}});
  }
  rows.push_back({{Integer(7), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
                   Null()}});
  return std::make_unique<FakeRecordReader>(std::move(fields), std::move(rows));
}

}  // namespace orvinel::testing
