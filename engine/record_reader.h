#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_page.h"
#include "engine/field_types.h"
#include "engine/session.h"

namespace orvinel::engine {

// A calendar day on the proleptic Gregorian calendar.
struct CivilDate {
  std::int32_t year = 0;
  std::uint8_t month = 0;  // 1-12
  std::uint8_t day = 0;    // 1-31
  bool operator==(const CivilDate&) const = default;
};

// One field's value in one record. Only the members that `kind` names are meaningful; a reader
// fills the same object field after field, so its text keeps its capacity.
struct FieldValue {
  enum class Kind : std::uint8_t {
    null,       // blank, distinct from zero
    integer,    // `integer`: short, long, autoincrement, dBASE I, ...
    number,     // `number`: a binary double
    decimal,    // `text`: exact decimal text (BCD, currency, dBASE N/F): "-12.5", no exponent
    boolean,    // `integer` 0 or 1
    date,       // `date`
    time,       // `millisecond` of the day
    timestamp,  // `date` and `millisecond` of that day
    text,       // `text`: UTF-8
    bytes,      // `text`: raw bytes (memo, blob, graphic, OLE, fixed bytes)
    invalid,    // `text`: why the stored value cannot be decoded (a BCD with non-decimal nibbles ...)
  };
  Kind kind = Kind::null;
  std::int64_t integer = 0;
  double number = 0;
  CivilDate date;
  std::int32_t millisecond = 0;
  std::string text;
};

// Marks a value that cannot be decoded: `reason`, ": ", then the stored bytes as printable ASCII
// ("?" for any other byte), so that the reason is always valid text.
inline void SetInvalidText(FieldValue& value, std::string_view reason, std::string_view stored) {
  value.kind = FieldValue::Kind::invalid;
  value.text.assign(reason);
  value.text += ": ";
  for (const char c : stored) value.text += (c >= 0x20 && c < 0x7F) ? c : '?';
}

// A long value of one record (a memo, a blob) handed out in pieces, from its first byte.
class ValuePieces {
 public:
  virtual ~ValuePieces() = default;
  // The next bytes, at most `most` of them (of text decoded from a code page, the text of at most
  // `most` stored bytes), into `piece`; false, `piece` empty, after the last.
  virtual bool Next(std::string& piece, std::size_t most) = 0;
  // Why the value cannot be decoded, once Next came upon it (Next then gave false); empty while
  // it can. What ReadValue would give as the reason of an invalid value, less the stored bytes.
  virtual std::string Failure() const { return {}; }
};

// A memo's text made piece by piece, as RecordReader::MemoText makes it of the whole value.
class MemoTextPieces {
 public:
  virtual ~MemoTextPieces() = default;
  // Appends the text of the next bytes to `text`; bytes that may start a mark wait for the next.
  virtual void Decode(std::string_view bytes, std::string& text) = 0;
  // Appends the text of the bytes still waiting, at the memo's end.
  virtual void Finish(std::string& text) = 0;
};

// Reads a table's live records in file order, one block and at most one blob in memory at a
// time. Never writes to the table's directory. Failures are EDBEngineError naming the table,
// the file, the record number and the file offset.
class RecordReader {
 public:
  virtual ~RecordReader() = default;

  // The table's fields, in field order, as its structure reports them.
  virtual const std::vector<TFieldDef>& Fields() const = 0;
  // The number of records the table's header states (live ones, where the format knows).
  virtual std::uint64_t RecordCount() const = 0;
  // Moves to the next live record; false after the last one.
  virtual bool Next() = 0;
  // The current record's number in file order, from 1, deleted records counted (for messages).
  virtual std::uint64_t RecordNumber() const = 0;
  // Decodes field `index` (from 0) of the current record into `value`. Memo and blob files are
  // opened and read here only, so a scan that skips those fields never touches them.
  virtual void ReadValue(int index, FieldValue& value) = 0;
  // Decodes every field of the current record, memos and blobs included, one value a field.
  virtual void ReadValues(std::vector<FieldValue>& values) {
    values.resize(Fields().size());
    for (std::size_t i = 0; i < values.size(); ++i) ReadValue(static_cast<int>(i), values[i]);
  }
  // The text of a memo value the reader gave as bytes: decoded as the table's other text is, less
  // what the format keeps beside the text (a memo editor's marks).
  virtual void MemoText(std::string_view bytes, std::string& text) { text = DecodeText(bytes, 0); }

  // Long values read in pieces, so that no value needs to fit in memory. A reader that cannot
  // do so keeps the defaults, which read the value whole.
  //
  // The length in bytes of field `index`'s value in the current record (for text decoded from a
  // code page, its stored bytes), when the reader hands it out in pieces from its file without
  // reading it whole; nullopt for any other value.
  virtual std::optional<std::uint64_t> PiecesLength(int /*index*/) { return std::nullopt; }
  // Field `index`'s value of the current record in pieces: the bytes ReadValue gives as its
  // text. Each call starts again from the first byte.
  virtual std::unique_ptr<ValuePieces> ReadPieces(int index);
  // What MemoText makes of field `index`'s memo in the current record, in pieces.
  virtual std::unique_ptr<MemoTextPieces> MemoTextInPieces(int index);
};

// Opens the records of a table of the database with the driver its type (or, for ttDefault, its
// extension) names.
std::unique_ptr<RecordReader> OpenRecordReader(const DbiDatabase& database, const std::string& table_name,
                                               TTableType type);

// The SHA-256 of some bytes, as lower-case hex.
std::string Sha256Hex(std::string_view bytes);

// One value in the canonical row form, the text a person reads and repairs a row in: NULL as \N,
// text with TAB, LF, CR and backslash escaped, doubles as %.15g, exact decimals as they are,
// logicals t/f, ISO dates, times and timestamps with milliseconds, bytes as
// sha256:<hex>:<length>, an undecodable value as !<reason>.
std::string CanonicalValue(const FieldValue& value);
// A long value read in pieces in the canonical row form of bytes, sha256:<hex>:<length>, or of an
// undecodable value, !<reason>.
std::string CanonicalPieces(ValuePieces& pieces);

}  // namespace orvinel::engine
