// Every row of the bundled examples and of the real-world samples, through the table script and
// the data script into each server and read back from it: the canonical dump of what the server
// holds must have the row count and SHA-256 of the row answers beside the samples (ROWS.md), or
// for the examples the dump of our own reader over the source files.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>

#include "common/base_name.h"
#include "engine/code_page.h"
#include "engine/dbi_errors.h"
#include "engine/table.h"
#include "engine/table_reader.h"
#include "engine/database_snapshot.h"
#include "engine/record_reader.h"
#include "engine/session.h"
#include "shell/command_line.h"
#include "sqlgen/data_script.h"
#include "sqlgen/name_limit.h"
#include "sqlgen/verify_script.h"
#include "tests/sqlgen/recording_notices.h"
#include "tests/sqlgen/sql_fixtures.h"
#include "tests/sqlgen_servers/source_folders.h"
#include "tests/sqlgen_servers/sql_server.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

using Kind = engine::FieldValue::Kind;

struct RowAnswer {
  std::uint64_t rows = 0;
  std::string sha256;
};

std::string Key(const std::filesystem::path& path) { return path.lexically_normal().generic_string(); }

// The row answers of all sample families, by the table's path: "<folder>/<file>" for Paradox and
// dBASE ("### `db/AREACODE.DB`" then "- rows: N; dump SHA-256: `hex`"), "<database file>/<table>"
// for Access ("## V1997/x.mdb" then "### `Table1`: N rows, sha256 `hex`").
std::map<std::string, RowAnswer> ReadRowAnswers() {
  std::map<std::string, RowAnswer> answers;
  static const std::regex file_heading("^### `([^`]+)`$");
  static const std::regex file_answer("^- rows: ([0-9]+); dump SHA-256: `([0-9a-f]{64})`");
  static const std::regex table_answer(R"(^### `(.*)`: (\d+) rows, sha256 `([0-9a-f]{64})`$)");
  for (const char* family : {"paradox", "dbase", "access"}) {
    const auto root = RealWorldDirectory(family);
    if (root.empty()) continue;
    std::ifstream in(root / "ROWS.md");
    std::string heading;
    std::string database;
    std::smatch match;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("## ")) {
        database = line.substr(3);
      } else if (std::regex_match(line, match, table_answer)) {
        answers[Key(root / database / match[1].str())] = {std::stoull(match[2]), match[3]};
      } else if (std::regex_match(line, match, file_heading)) {
        heading = match[1];
      } else if (!heading.empty() && std::regex_search(line, match, file_answer)) {
        answers[Key(root / heading)] = {std::stoull(match[1]), match[2]};
        heading.clear();
      }
    }
  }
  return answers;
}

// A table whose read-back cannot equal its answer on one server, and why. Each must still differ
// (or have rows set aside), so that a stale entry shows.
enum class Outcome {
  set_aside,    // the data script sets rows aside: values the server cannot hold or nobody can read
  differs,      // the server gives back values that differ from the answer
  source_dump,  // our reader differs from the answer: the server must give back our reader's dump
};

struct DocumentedException {
  std::string server;  // a section of the map file, or "*" for every server
  std::string table;   // the end of the table's path: "paradox/db/AREACODE.DB", "access/V2000/x.mdb/Table1"
  Outcome outcome = Outcome::differs;
  std::string reason;
};

constexpr const char* kPostgresqlNul =
    "PNG images in memos: as text they hold the character NUL, which PostgreSQL text cannot hold; their rows "
    "are set aside";
constexpr const char* kCalculatedDecimal =
    "libmdb reports its calculated decimal fields with scale 0 (the driver's notice says their type is not known): "
    "their fractional values do not fit DECIMAL(28,0), and the data script sets their rows aside rather than cut them";
constexpr const char* kFirebirdNumeric =
    "Firebird's NUMERIC keeps 18 digits: these N and F fields are wider, and rows whose values need more digits "
    "than NUMERIC(18,scale) keeps are set aside rather than rounded";
constexpr const char* kSqliteNumeric =
    "SQLite keeps a NUMERIC value as a double: rows with exact decimals of more than 15 significant digits are "
    "set aside rather than rounded";

const std::vector<DocumentedException>& DocumentedExceptions() {
  static const std::vector<DocumentedException> exceptions = {
      // Sample faults the data script reports instead of passing on.
      {"*", "paradox/fields/bcd.db", Outcome::set_aside,
       "its BCD values have nibbles that are not digits (the answers print them as !bcd:...); their rows are set "
       "aside"},
      {"SQLite", "access/V2010/calcFieldTestV2010.accdb/Table1", Outcome::set_aside, kCalculatedDecimal},
      {"PostgreSQL", "access/V2010/calcFieldTestV2010.accdb/Table1", Outcome::set_aside, kCalculatedDecimal},
      {"MariaDB/MySQL", "access/V2010/calcFieldTestV2010.accdb/Table1", Outcome::set_aside, kCalculatedDecimal},
      {"Firebird", "access/V2010/calcFieldTestV2010.accdb/Table1", Outcome::set_aside, kCalculatedDecimal},

      // Our reader's own differences from the answers (see the record-reader tests).
      {"*", "access/V2007/complexDataTestV2007.accdb/Table1", Outcome::source_dump,
       "the answers hold the hidden version-history column of its append-only memo, which is no field"},
      {"*", "dbase/php-xbase/vfp.dbf", Outcome::source_dump,
       "its fields flagged binary hold bytes no code page translates: the answers decode its binary character "
       "fields as text"},
      {"*", "dbase/php-xbase/dBaseIII.dbf", Outcome::source_dump,
       "PNG images in dBASE III memos, which have no length: the oracle and the reader end them at different "
       "end marks"},
          {"*", "dbase/ruby-dbf/dbase_02.dbf", Outcome::source_dump,
       "a dBASE II table: the oracle cannot read it and answers no rows"},
      {"*", "dbase/ruby-dbf/dbase_03.dbf", Outcome::source_dump,
       "two fields are named Point_ID: the oracle keyed values by name and printed the second one's stored text in "
       "the first one's place"},
      {"*", "dbase/ruby-dbf/dbase_32.dbf", Outcome::source_dump,
       "its NAME field is a Visual FoxPro varchar flagged binary (no code page): bytes, which the answers decode as "
       "text"},
      {"*", "dbase/ruby-dbf/mazovia.dbf", Outcome::source_dump,
       "language driver 0x69 is Mazovia (Polish DOS): the oracle had no converter and decoded its text as code page "
       "437"},
      // Server limits.
      {"MariaDB/MySQL", "access/V2019/extDateTestV2019.accdb/Table1", Outcome::set_aside,
       "a date of the year 100: MariaDB's DATE starts at 1000-01-01"},
      {"PostgreSQL", "dbase/php-xbase/dBaseIII.dbf", Outcome::set_aside, kPostgresqlNul},
      {"PostgreSQL", "dbase/php-xbase/dBaseIV.dbf", Outcome::set_aside, kPostgresqlNul},
      {"PostgreSQL", "dbase/php-xbase/dBaseVII.dbf", Outcome::set_aside, kPostgresqlNul},
      {"PostgreSQL", "dbase/php-xbase/Foxpro2.dbf", Outcome::set_aside, kPostgresqlNul},
      {"PostgreSQL", "dbase/php-xbase/vfp.dbf", Outcome::set_aside, kPostgresqlNul},
      {"Firebird", "dbase/dans-dbf-lib/dbase3plus/NUMBER.DBF", Outcome::set_aside, kFirebirdNumeric},
      {"Firebird", "dbase/dans-dbf-lib/foxpro26/FPROALL.DBF", Outcome::set_aside, kFirebirdNumeric},
      {"Firebird", "dbase/dans-dbf-lib/foxpro26/NUMBER.DBF", Outcome::set_aside, kFirebirdNumeric},
      {"Firebird", "dbase/dans-dbf-lib/clipper5/FLOAT.DBF", Outcome::set_aside, kFirebirdNumeric},
      {"Firebird", "dbase/dans-dbf-lib/dbase4/NUMBER.DBF", Outcome::set_aside, kFirebirdNumeric},
      {"Firebird", "dbase/dans-dbf-lib/dbase4/FLOAT.DBF", Outcome::set_aside, kFirebirdNumeric},
      {"SQLite", "dbase/dans-dbf-lib/dbase3plus/NUMBER.DBF", Outcome::set_aside, kSqliteNumeric},
      {"SQLite", "dbase/dans-dbf-lib/foxpro26/FPROALL.DBF", Outcome::set_aside, kSqliteNumeric},
      {"SQLite", "dbase/dans-dbf-lib/foxpro26/NUMBER.DBF", Outcome::set_aside, kSqliteNumeric},
      {"SQLite", "dbase/dans-dbf-lib/clipper5/FLOAT.DBF", Outcome::set_aside, kSqliteNumeric},
      {"SQLite", "dbase/dans-dbf-lib/dbase4/NUMBER.DBF", Outcome::set_aside, kSqliteNumeric},
  };
  return exceptions;
}

// A folder whose table script the servers refuse for a reason outside the data script: two
// fields of one table share a name.
constexpr const char* kDuplicateNamesFolder = "realworld dbase ruby-dbf";
constexpr const char* kDuplicateNamesReason = "dbase_03.dbf has two fields named Point_ID";

const DocumentedException* FindException(const std::string& server, const std::string& table_key) {
  // An entry for the server comes before one for every server.
  for (const char* wanted : {server.c_str(), "*"}) {
    for (const auto& exception : DocumentedExceptions()) {
      if (exception.server == wanted && table_key.ends_with("/" + exception.table)) return &exception;
    }
  }
  return nullptr;
}

// How the server's column of a field is read back: by the column type the map gives the field.
ReadBack ReadBackOf(engine::TFieldType type) {
  switch (type) {
    case engine::ftSmallint: case engine::ftInteger: case engine::ftWord: case engine::ftAutoInc:
    case engine::ftLargeint:
      return ReadBack::integer;
    case engine::ftBoolean: return ReadBack::logical;
    case engine::ftFloat: return ReadBack::number;
    case engine::ftCurrency: case engine::ftBCD: return ReadBack::decimal;
    case engine::ftDate: return ReadBack::date;
    case engine::ftTime: return ReadBack::time;
    case engine::ftDateTime: return ReadBack::timestamp;
    case engine::ftBytes: case engine::ftVarBytes: case engine::ftBlob: case engine::ftGraphic:
    case engine::ftFmtMemo: case engine::ftParadoxOle: case engine::ftDBaseOle: case engine::ftTypedBinary:
      return ReadBack::bytes;
    default: return ReadBack::text;
  }
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    unsigned byte = 0;
    std::from_chars(hex.data() + at, hex.data() + at + 2, byte, 16);
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

// An exact decimal in the canonical form (no exponent, no leading zeros, no trailing fractional
// zeros) from a server's text of it, which may have an exponent ("1.5e+20") or padding zeros.
std::string CanonicalDecimal(std::string text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.erase(0, 1);
  }
  int exponent = 0;
  if (const auto e = text.find_first_of("eE"); e != std::string::npos) {
    exponent = std::stoi(text.substr(e + 1));
    text.erase(e);
  }
  auto point = text.find('.');
  if (point == std::string::npos) point = text.size();
  std::string digits = text.substr(0, point) + (point < text.size() ? text.substr(point + 1) : "");
  long whole_length = static_cast<long>(point) + exponent;
  while (whole_length <= 0) {
    digits.insert(0, "0");
    ++whole_length;
  }
  while (static_cast<long>(digits.size()) < whole_length) digits += '0';
  std::string whole = digits.substr(0, static_cast<std::size_t>(whole_length));
  std::string fraction = digits.substr(static_cast<std::size_t>(whole_length));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  const std::string magnitude = whole + (fraction.empty() ? "" : "." + fraction);
  return (negative && magnitude != "0" ? "-" : "") + magnitude;
}

engine::CivilDate DateOf(const std::string& text) {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  std::sscanf(text.c_str(), "%d-%u-%u", &year, &month, &day);
  return {year, static_cast<std::uint8_t>(month), static_cast<std::uint8_t>(day)};
}

// "hh:mm:ss" with any number of fractional digits, to milliseconds.
std::int32_t MillisecondOf(const std::string& text) {
  unsigned hours = 0;
  unsigned minutes = 0;
  unsigned seconds = 0;
  std::sscanf(text.c_str(), "%u:%u:%u", &hours, &minutes, &seconds);
  std::int32_t millisecond = static_cast<std::int32_t>((hours * 60 + minutes) * 60 + seconds) * 1000;
  if (const auto point = text.find('.'); point != std::string::npos) {
    std::string fraction = text.substr(point + 1, 3);
    fraction.resize(3, '0');
    millisecond += std::stoi(fraction);
  }
  return millisecond;
}

// A cell read back, as the value of the kind the source reader gave that field.
engine::FieldValue ValueOf(const std::optional<std::string>& cell, ReadBack read_back, Kind kind) {
  engine::FieldValue value;
  if (!cell) return value;
  const std::string& text = *cell;
  value.kind = kind;
  switch (kind) {
    case Kind::text: case Kind::bytes: case Kind::invalid:
      value.text = read_back == ReadBack::text || read_back == ReadBack::bytes ? FromHex(text) : text;
      break;
    case Kind::integer: case Kind::boolean: value.integer = std::stoll(text); break;
    case Kind::number: value.number = std::strtod(text.c_str(), nullptr); break;
    case Kind::decimal: value.text = CanonicalDecimal(text); break;
    case Kind::date: value.date = DateOf(text); break;
    case Kind::time: value.millisecond = MillisecondOf(text); break;
    case Kind::timestamp: {
      value.date = DateOf(text);
      const auto blank = text.find_first_of(" T");
      if (blank != std::string::npos) value.millisecond = MillisecondOf(text.substr(blank + 1));
      break;
    }
    case Kind::null: break;
  }
  return value;
}

// Memo bytes as the table stored them, from the UTF-8 text the data script made of them: each
// character back to the byte of the table's code page that decodes to it. The script decodes
// single-byte code pages byte by byte and keeps bytes a page leaves undefined as U+0080 to U+00FF,
// so every byte has its own character.
std::string StoredBytes(const std::string& text, int code_page) {
  std::map<std::string, char> bytes_of;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    bytes_of.emplace(engine::DecodeText(std::string(1, static_cast<char>(byte)), code_page), static_cast<char>(byte));
  }
  std::string bytes;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string character = text.substr(at, length);
    const auto found = bytes_of.find(character);
    bytes += lead < 0x80 || found == bytes_of.end() ? character : std::string(1, found->second);
    at += length;
  }
  return bytes;
}

struct SourceRows {
  std::vector<engine::TFieldDef> fields;
  std::vector<std::uint64_t> records;  // each row's record number
  std::vector<std::vector<engine::FieldValue>> rows;
  // The same rows as the data script writes them: memo bytes as the bytes of their text (a memo
  // editor's marks left out), which is what a server's text gives back.
  std::vector<std::vector<engine::FieldValue>> migrated;
  std::vector<Kind> kinds;  // per field: the kind of its first value, text when all are blank
  int code_page = 0;
};

SourceRows ReadSource(const engine::DbiDatabase& database, const std::string& table) {
  SourceRows source;
  const auto reader = engine::OpenRecordReader(database, table, engine::ttDefault);
  source.fields = reader->Fields();
  source.code_page = engine::ReadTableStructure(database, table, engine::ttDefault)->text_code_page.code_page;
  source.kinds.assign(source.fields.size(), Kind::null);
  while (reader->Next()) {
    source.records.push_back(reader->RecordNumber());
    auto& row = source.rows.emplace_back(source.fields.size());
    for (std::size_t field = 0; field < row.size(); ++field) {
      try {
        reader->ReadValue(static_cast<int>(field), row[field]);
      } catch (const engine::EDBEngineError& error) {
        // A memo file that is not there: the data script writes such values as NULL.
        if (error.ErrorCode() != engine::DBIERR_BLOBFILEMISSING) throw;
        row[field].kind = Kind::null;
      }
      if (source.kinds[field] == Kind::null) source.kinds[field] = row[field].kind;
    }
    auto& migrated = source.migrated.emplace_back(row);
    for (std::size_t field = 0; field < row.size(); ++field) {
      if (migrated[field].kind != Kind::bytes || ReadBackOf(source.fields[field].DataType) != ReadBack::text) continue;
      std::string text;
      reader->MemoText(row[field].text, text);
      migrated[field].text = StoredBytes(text, source.code_page);
    }
  }
  for (auto& kind : source.kinds) {
    if (kind == Kind::null) kind = Kind::text;
  }
  return source;
}

std::vector<std::string> Lines(const std::string& dump) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < dump.size();) {
    const auto end = dump.find('\n', start);
    lines.push_back(dump.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The server's dump with its lines in the source's order (a table keeps no order of its rows),
// followed by the lines the source does not have; and a description of the differences.
std::string InSourceOrder(const std::string& server_dump, const std::string& source_dump, std::string& differences) {
  std::multiset<std::string> unmatched;
  for (auto& line : Lines(server_dump)) unmatched.insert(std::move(line));
  std::string ordered;
  int missing = 0;
  for (const auto& line : Lines(source_dump)) {
    const auto found = unmatched.find(line);
    if (found == unmatched.end()) {
      if (++missing <= 3) differences += "\n  not on the server: " + line.substr(0, 300);
      continue;
    }
    ordered += line + "\n";
    unmatched.erase(found);
  }
  int extra = 0;
  for (const auto& line : unmatched) {
    if (++extra <= 3) differences += "\n  only on the server: " + line.substr(0, 300);
    ordered += line + "\n";
  }
  return ordered;
}

struct TableOutcome {
  std::string key;
  bool same = false;
  std::string report;
};

// The rows of one table on the server against its answer.
// The rows set aside by the data script, by table, from the reject file: each record's line
// (table, record, fields, reasons, stored bytes, then the row's values).
using SetAsideRows = std::map<std::string, std::map<std::uint64_t, std::string>>;

SetAsideRows ReadRejectFile(const std::filesystem::path& file) {
  SetAsideRows rows;
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (line.ends_with('\r')) line.pop_back();
    const auto table_end = line.find('\t');
    const auto record_end = line.find('\t', table_end + 1);
    const std::string record = line.substr(table_end + 1, record_end - table_end - 1);
    if (record.empty()) continue;  // a missing memo file, said once for its table
    rows[line.substr(0, table_end)][std::stoull(record)] = line;
  }
  return rows;
}

// The canonical values of a reject line (after its first five columns).
std::string RejectedValues(const std::string& line) {
  std::size_t at = 0;
  for (int column = 0; column < 5; ++column) at = line.find('\t', at) + 1;
  return line.substr(at);
}

// Whether a value is one no server may be given: undecodable, or text holding NUL where the
// server's text cannot hold it.
bool MustBeSetAside(const SqlServer& server, const engine::TFieldDef& field, const engine::FieldValue& value) {
  if (value.kind == Kind::invalid) return true;
  const bool text = value.kind == Kind::text || (value.kind == Kind::bytes && ReadBackOf(field.DataType) == ReadBack::text);
  return server.Section() == "PostgreSQL" && text && value.text.find('\0') != std::string::npos;
}

TableOutcome CompareTable(SqlServer& server, const engine::DbiDatabase& database, const std::string& table,
                          const std::string& key, std::optional<RowAnswer> answer, bool memos_as_bytes,
                          bool against_source, const std::map<std::uint64_t, std::string>& set_aside) {
  TableOutcome outcome;
  outcome.key = key;
  SourceRows source = ReadSource(database, table);
  const test::RowDump source_dump = test::DumpValueRows(source.fields, source.rows, memos_as_bytes);
  // The rows set aside: each one listed with its values, and every row that must be among them.
  SourceRows kept = source;
  kept.rows.clear();
  kept.migrated.clear();
  std::set<std::uint64_t> must_records;
  for (std::size_t row = 0; row < source.rows.size(); ++row) {
    const auto rejected = set_aside.find(source.records[row]);
    bool must = false;
    for (std::size_t field = 0; field < source.fields.size(); ++field) {
      must = must || MustBeSetAside(server, source.fields[field], source.rows[row][field]);
    }
    if (must) must_records.insert(source.records[row]);
    if (rejected == set_aside.end()) {
      EXPECT_FALSE(must) << table << ", record " << source.records[row] << " was not set aside";
      kept.rows.push_back(source.rows[row]);
      kept.migrated.push_back(source.migrated[row]);
      continue;
    }
    std::string expected;
    for (std::size_t field = 0; field < source.fields.size(); ++field) {
      expected += (field > 0 ? "\t" : "") + test::CanonicalValue(source.rows[row][field]);
    }
    EXPECT_EQ(RejectedValues(rejected->second), expected) << table << ", record " << source.records[row];
  }
  // Where the rows that must be set aside are known (undecodable values, NUL in text), they are all.
  for (const auto& [record, line] : set_aside) {
    EXPECT_TRUE(must_records.empty() || must_records.count(record)) << table << ": set aside too: " << line;
  }
  const test::RowDump migrated_dump = test::DumpValueRows(source.fields, kept.migrated, memos_as_bytes);
  std::vector<ReadColumn> columns;
  const std::vector<std::string> names = engine::TargetColumnNames(source.fields);
  for (std::size_t field = 0; field < names.size(); ++field) {
    columns.push_back({names[field], ReadBackOf(source.fields[field].DataType)});
  }
  std::vector<std::vector<engine::FieldValue>> rows;
  for (const auto& cells : server.ReadRows(ExtractBaseName(table), columns)) {
    auto& row = rows.emplace_back();
    for (std::size_t field = 0; field < columns.size(); ++field) {
      engine::FieldValue value = ValueOf(cells.at(field), columns[field].as, source.kinds[field]);
      // Memo bytes were written as text in the table's code page.
      if (value.kind == Kind::bytes && columns[field].as == ReadBack::text) {
        value.text = StoredBytes(value.text, source.code_page);
      }
      row.push_back(std::move(value));
    }
  }
  const test::RowDump server_dump = test::DumpValueRows(source.fields, rows, memos_as_bytes);
  std::string differences;
  const std::string ordered = InSourceOrder(server_dump.text, migrated_dump.text, differences);
  if (against_source) {
    if (answer && source_dump.Sha256() == answer->sha256) differences += "\n  the source reader's dump is the answer";
    answer.reset();
  }
  const std::string sha256 = test::Sha256Hex(ordered);
  // Where the answers list the table, they decide what the source holds; our reader's own
  // differences from them are the record-reader tests' documented exceptions. The server must
  // hold the source's rows as the data script writes them.
  const bool source_is_answer = !answer || (source_dump.Sha256() == answer->sha256 && source_dump.rows == answer->rows);
  outcome.same = source_is_answer && server_dump.rows == migrated_dump.rows && sha256 == migrated_dump.Sha256();
  if (!outcome.same) {
    outcome.report = "rows " + std::to_string(server_dump.rows) + " (expected " + std::to_string(migrated_dump.rows) +
                     "), SHA-256 " + sha256 + " (expected " + migrated_dump.Sha256() + ")";
    if (!source_is_answer) outcome.report += "; the source reader's dump differs from the answer";
    outcome.report += differences;
  }
  return outcome;
}

// The data script of the chosen tables of a source, as DATAFILE writes it, and its reject file.
sqlgen::DataSummary WriteData(engine::Session& session, const std::filesystem::path& folder, const TablesList& tables,
                              const std::string& server, const std::filesystem::path& file) {
  RecordingNotices notices;
  sqlgen::SqlMaps maps;
  sqlgen::SqlContext context{ShippedMapFile(), notices, maps};
  const auto snapshot =
      engine::ReadDatabaseSnapshot(session, DatabaseName(folder), tables.SelectedTables(), sqlgen::kDataReading);
  const auto opened = session.OpenDatabase(DatabaseName(folder));
  const auto open_records = [&](const engine::TableSnapshot& table) {
    return engine::OpenRecordReader(*opened, table.name, engine::ttDefault);
  };
  return sqlgen::WriteDataScript(snapshot, open_records, server, context, file, {}, {}, true).summary;
}

// The verification script of the data script finds every table as it was written: one OK line each
// and a clean exit.
void ExpectVerified(SqlServer& server, const sqlgen::DataSummary& summary, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : sqlgen::VerifyScript(summary, server.Section(), ShippedMapFile())) out << line << "\r\n";
  out.close();
  const CommandResult verified = server.RunMore(file);
  EXPECT_EQ(verified.status, 0) << verified.output.substr(0, 3000);
  std::size_t ok_lines = 0;
  for (const auto& line : OutputLines(verified.output)) {
    EXPECT_EQ(line.find("MISMATCH"), std::string::npos) << line.substr(0, 300);
    if (line.find("OK ") != std::string::npos) ++ok_lines;
  }
  EXPECT_EQ(ok_lines, summary.tables.size()) << verified.output.substr(0, 3000);
}

void RowsRoundTrip(SqlServer& server) {
  if (const std::string reason = server.Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  const auto answers = ReadRowAnswers();
  std::set<std::string> excepted_seen;
  auto folders = SourceFolders({});
  if (const auto dbase = RealWorldDirectory("dbase"); !dbase.empty()) {
    folders.emplace_back(kDuplicateNamesFolder, dbase / "ruby-dbf");
  }
  for (const auto& [label, folder] : folders) {
    SCOPED_TRACE(label);
    const bool access = !std::filesystem::is_directory(folder);
    const auto started = std::chrono::steady_clock::now();
    TempDirectory work;
    const auto table_script = work.Path() / "tables.sql";
    const auto data_script = work.Path() / "data.sql";
    engine::Session session(work.Path() / "no-aliases.conf");
    RecordingNotices notices;
    shell::Workspace workspace(session, notices, ShippedMapFile().parent_path());
    shell::ApplyParameters(workspace, {"DBPATH=" + DatabaseName(folder), "TARGET=" + server.Section(),
                                       "PROCFILE=" + table_script.string()});
    if (LongestName(folder) > server.MaxNameLength()) {
      // The map file names the limit where the server would otherwise cut names or fail on them:
      // the tables with such names are left out.
      if (server.Section() == "PostgreSQL" || server.Section() == "Firebird") {
        shell::RunUnattended(workspace);
        EXPECT_FALSE(workspace.outcome.Complete());
      }
      for (const auto& exception : DocumentedExceptions()) {
        const std::string last = exception.table.substr(exception.table.rfind('/') + 1);
        if (Key(folder / last).ends_with("/" + exception.table)) excepted_seen.insert(exception.table);
      }
      std::cout << "[   NOTE   ] " << server.Section() << ": " << label << " has names longer than "
                << server.MaxNameLength() << " bytes; not loaded\n";
      continue;
    }
    shell::RunUnattended(workspace);
    // That folder's tables have lost production indexes and a memo file: warnings, not failures.
    if (label != kDuplicateNamesFolder) {
      ASSERT_TRUE(notices.shown.empty()) << notices.shown.front();
    }

    // The data of every table; rows the server cannot hold are set aside.
    TablesList tables = SourceTables(folder);
    tables.selected.assign(tables.items.size(), true);
    const sqlgen::DataSummary summary = WriteData(session, folder, tables, server.Section(), data_script);
    const SetAsideRows set_aside = ReadRejectFile(sqlgen::RejectFileOf(data_script));
    EXPECT_EQ(summary.reject_file.empty(), set_aside.empty() && !summary.AnySetAside());
    const CommandResult loaded_tables = server.RunScript(table_script, work.Path());
    if (loaded_tables.status != 0 && label == kDuplicateNamesFolder) {
      std::cout << "[   NOTE   ] " << server.Section() << ": " << label << ": the table script is refused ("
                << kDuplicateNamesReason << "); its rows are not compared\n";
      continue;
    }
    ASSERT_EQ(loaded_tables.status, 0) << loaded_tables.output;
    const CommandResult loaded_data = server.RunMore(data_script);
    ASSERT_EQ(loaded_data.status, 0) << loaded_data.output.substr(0, 3000);
    ExpectVerified(server, summary, work.Path() / "verify.sql");

    const auto database = session.OpenDatabase(DatabaseName(folder));
    int same = 0;
    int compared = 0;
    for (std::size_t index = 0; index < tables.items.size(); ++index) {
      if (!tables.selected[index]) continue;
      const std::string& table = tables.items[index];
      // A table without fields is left out of the scripts: no server takes a table without columns.
      if (engine::ReadTableStructure(*database, table, engine::ttDefault)->fields.empty()) continue;
      const std::string key = Key(folder / table);
      const auto answer = answers.find(key);
      const DocumentedException* exception = FindException(server.Section(), key);
      const DocumentedException* general = FindException("*", key);
      const bool set_aside_rows = exception != nullptr && exception->outcome == Outcome::set_aside;
      const bool against_source = general != nullptr && general->outcome == Outcome::source_dump &&
                                  (exception == general || set_aside_rows);
      static const std::map<std::uint64_t, std::string> kNone;
      const auto rejected = set_aside.find(table);
      const TableOutcome outcome =
          CompareTable(server, *database, table, key,
                       answer == answers.end() ? std::nullopt : std::optional<RowAnswer>(answer->second), !access,
                       against_source, rejected == set_aside.end() ? kNone : rejected->second);
      ++compared;
      if (against_source) excepted_seen.insert(general->table);
      if (set_aside_rows) {
        excepted_seen.insert(exception->table);
        EXPECT_TRUE(rejected != set_aside.end()) << table << " has no row set aside: its documented exception is stale ("
                                             << exception->reason << ")";
        EXPECT_TRUE(outcome.same) << table << ": " << outcome.report;
        same += outcome.same;
        continue;
      }
      EXPECT_TRUE(rejected == set_aside.end()) << table << ": rows were set aside that " << server.Section()
                                           << " can hold: " << rejected->second.begin()->second;
      if (exception != nullptr && !against_source) {
        excepted_seen.insert(exception->table);
        EXPECT_FALSE(outcome.same) << table << " matches: its documented exception is stale (" << exception->reason
                                   << ")";
        continue;
      }
      EXPECT_TRUE(outcome.same) << table << ": " << outcome.report;
      same += outcome.same;
    }
    std::cout << "[   NOTE   ] " << server.Section() << ": " << label << ": " << same << " of " << compared
              << " tables loaded hold their rows ("
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
              << " ms)\n";
  }
  if (RealWorldDirectory("paradox").empty() || RealWorldDirectory("dbase").empty() ||
      RealWorldDirectory("access").empty()) {
    return;
  }
  for (const auto& exception : DocumentedExceptions()) {
    if (exception.server == server.Section() ||
        (exception.server == "*" && FindException(server.Section(), "/" + exception.table) == &exception)) {
      EXPECT_TRUE(excepted_seen.count(exception.table)) << "the exception for " << exception.table << " was not met";
    }
  }
}

TEST(RowsRoundTrip, SQLite) { RowsRoundTrip(*MakeSqliteServer()); }
TEST(RowsRoundTrip, PostgreSQL) { RowsRoundTrip(*MakePostgresqlServer()); }
TEST(RowsRoundTrip, MariaDB) { RowsRoundTrip(*MakeMariadbServer()); }
TEST(RowsRoundTrip, Firebird) { RowsRoundTrip(*MakeFirebirdServer()); }

}  // namespace
}  // namespace orvinel::testing
