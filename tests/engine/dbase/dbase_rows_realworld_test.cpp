// Reads every record of the real-world dBASE and FoxPro samples and compares the canonical dump
// with the row answers written down beside them (ROWS.md). Skips when the samples are not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "engine/dbase/dbase_records.h"
#include "engine/dbi_errors.h"
#include "tests/support/row_dump.h"
#include "tests/support/temp_directory.h"

namespace orvinel::engine {
namespace {

struct RowAnswer {
  std::string path;  // relative to the samples folder
  std::uint64_t rows = 0;
  std::string sha256;
  bool answered = true;  // false when the oracle could not read the table
};

// "### `path`" opens a table; "- rows: N; dump SHA-256: `hex`" gives its answer; an
// "- oracle exit" line says the oracle gave none.
std::vector<RowAnswer> ReadRowAnswers(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<RowAnswer> answers;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("### `", 0) == 0) {
      answers.push_back({line.substr(5, line.find('`', 5) - 5), 0, "", true});
      continue;
    }
    if (answers.empty()) continue;
    RowAnswer& answer = answers.back();
    if (line.rfind("- rows: ", 0) == 0) {
      answer.rows = std::stoull(line.substr(8));
      const auto hash = line.find("SHA-256: `");
      if (hash != std::string::npos) answer.sha256 = line.substr(hash + 10, 64);
    }
    if (line.rfind("- oracle exit", 0) == 0) answer.answered = false;
  }
  return answers;
}

// The canonical text of one value as the oracle decided it, where that differs from ours.
using OracleView = std::function<std::string(RecordReader& reader, int field, FieldValue& value)>;

struct DocumentedException {
  std::string reason;
  // Dumping with this view reproduces the answer, which shows that the listed difference is the
  // only one. Empty when that cannot be done: then the whole dump is compared with `dump`.
  OracleView oracle_view;
  std::string dump;
};

std::string ReadCanonical(RecordReader& reader, int field, FieldValue& value) {
  reader.ReadValue(field, value);
  return test::CanonicalValue(value);
}

// Visual FoxPro's binary character fields (C and V flagged binary: these samples' NAME_BIN,
// VARCHAR_BI and NAME) as the oracle printed them: through the table's code page (1252 here),
// trailing blanks cut.
std::string BinaryAsText(RecordReader& reader, int field, FieldValue& value) {
  reader.ReadValue(field, value);
  const std::string& name = reader.Fields()[static_cast<std::size_t>(field)].Name;
  if (value.kind == FieldValue::Kind::bytes && (name == "NAME_BIN" || name == "VARCHAR_BI" || name == "NAME")) {
    std::string_view stored = value.text;
    while (!stored.empty() && (stored.back() == ' ' || stored.back() == '\0')) stored.remove_suffix(1);
    if (stored.empty()) {
      value.kind = FieldValue::Kind::null;
    } else {
      value.text = DecodeText(stored, 1252);
      value.kind = FieldValue::Kind::text;
    }
  }
  return test::CanonicalValue(value);
}

constexpr const char* kBinaryFields =
    "Visual FoxPro fields flagged binary hold bytes no code page translates: the oracle decoded its binary "
    "character fields as text";

const std::map<std::string, DocumentedException>& DocumentedExceptions() {
  static const std::map<std::string, DocumentedException> exceptions = {
      {"php-xbase/vfp.dbf", {kBinaryFields, BinaryAsText, ""}},
      {"ruby-dbf/dbase_32.dbf", {kBinaryFields, BinaryAsText, ""}},
      {"php-xbase/dBaseIII.dbf",
       {"PNG images in a dBASE III memo, which has no length: the oracle ends a memo at the first 0x1A (6 bytes); "
        "the reader, as the format notes say, at 0x1A 0x1A or 0x1A 0x00. Neither finds the image's real end",
        [](RecordReader& reader, int field, FieldValue& value) {
          reader.ReadValue(field, value);
          if (value.kind == FieldValue::Kind::bytes) value.text.resize(std::min(value.text.size(), value.text.find('\x1A')));
          return test::CanonicalValue(value);
        },
        ""}},
      {"ruby-dbf/dbase_03.dbf",
       {"two fields are named Point_ID: the oracle keyed values by name and printed the second one's stored text "
        "in the first one's place",
        [](RecordReader& reader, int field, FieldValue& value) {
          if (field != 0) return ReadCanonical(reader, field, value);
          const int last = static_cast<int>(reader.Fields().size()) - 1;
          std::string text = ReadCanonical(reader, last, value);
          return std::string(9 - std::min<std::size_t>(9, text.size()), ' ') + text;  // N(9) as stored
        },
        ""}},
      {"ruby-dbf/dbase_8c.dbf",
       {"its .DBT is not among the samples: the oracle prints its memos as null; the reader raises "
        "DBIERR_BLOBFILEMISSING when one is read, and reads the other fields without touching the memo file",
        [](RecordReader& reader, int field, FieldValue& value) {
          const TFieldType type = reader.Fields()[static_cast<std::size_t>(field)].DataType;
          if (type == ftMemo || type == ftDBaseOle || type == ftBlob) return std::string("\\N");
          return ReadCanonical(reader, field, value);
        },
        ""}},
      {"ruby-dbf/mazovia.dbf",
       {"language driver 0x69 is Mazovia (Polish DOS): the oracle had no converter and decoded its text as code "
        "page 437; the sample's own project, which has one, expects the second row as here",
        {},
        "2020-01-04\tEnglish\n2020-01-04\t\u015A\u256B\u00EA\u00EB\u03C4\u2321\u015B\n"}},
  };
  return exceptions;
}

test::RowDump DumpThrough(RecordReader& reader, const OracleView& view) {
  test::RowDump dump;
  FieldValue value;
  const int field_count = static_cast<int>(reader.Fields().size());
  while (reader.Next()) {
    for (int field = 0; field < field_count; ++field) {
      if (field > 0) dump.text += '\t';
      dump.text += view(reader, field, value);
    }
    dump.text += '\n';
    ++dump.rows;
  }
  return dump;
}

TEST(DbaseRowsRealWorld, EveryAnsweredTableDumpsAsItsAnswer) {
  const std::filesystem::path folder = testing::RealWorldDirectory("dbase");
  if (folder.empty()) GTEST_SKIP() << "the real-world samples (../shared/realworld/dbase) are not here";
  const auto answers = ReadRowAnswers(folder / "ROWS.md");
  ASSERT_GT(answers.size(), 30u);
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.path);
    if (!answer.answered) continue;
    ASSERT_EQ(answer.sha256.size(), 64u);
    try {
      const auto exception = DocumentedExceptions().find(answer.path);
      if (exception == DocumentedExceptions().end()) {
        auto reader = OpenDbaseRecords(folder / answer.path, {});
        const test::RowDump dump = test::DumpRows(*reader);
        EXPECT_EQ(dump.rows, answer.rows);
        EXPECT_EQ(dump.Sha256(), answer.sha256) << dump.text.substr(0, 2000);
        continue;
      }
      SCOPED_TRACE(exception->second.reason);
      auto reader = OpenDbaseRecords(folder / answer.path, {});
      const OracleView& view = exception->second.oracle_view;
      const test::RowDump dump = view ? DumpThrough(*reader, view) : test::DumpRows(*reader);
      EXPECT_EQ(dump.rows, answer.rows);
      if (view) {
        EXPECT_EQ(dump.Sha256(), answer.sha256) << dump.text.substr(0, 2000);
      } else {
        EXPECT_EQ(dump.text, exception->second.dump);
      }
    } catch (const EDBEngineError& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

TEST(DbaseRowsRealWorld, ExceptionsDifferOnlyWhereTheirReasonSays) {
  const std::filesystem::path folder = testing::RealWorldDirectory("dbase");
  if (folder.empty()) GTEST_SKIP() << "the real-world samples (../shared/realworld/dbase) are not here";
  const auto answers = ReadRowAnswers(folder / "ROWS.md");
  for (const auto& [path, exception] : DocumentedExceptions()) {
    SCOPED_TRACE(path);
    const auto answer = std::find_if(answers.begin(), answers.end(), [&path = path](const RowAnswer& a) { return a.path == path; });
    ASSERT_NE(answer, answers.end());
    if (path == "ruby-dbf/dbase_8c.dbf") {
      auto reader = OpenDbaseRecords(folder / path, {});
      ASSERT_TRUE(reader->Next());
      FieldValue value;
      try {
        reader->ReadValue(4, value);
        ADD_FAILURE() << "a memo was read without its memo file";
      } catch (const EDBEngineError& error) {
        EXPECT_EQ(error.ErrorCode(), DBIERR_BLOBFILEMISSING);
        EXPECT_EQ(error.Context("Record"), "1");
      }
      continue;
    }
    // Our own reading is not the oracle's: were it equal, the exception would be stale.
    auto reader = OpenDbaseRecords(folder / path, {});
    EXPECT_NE(test::DumpRows(*reader).Sha256(), answer->sha256) << exception.reason;
  }
}


// dBASE II has no row answer (its oracle could not read it); its records start after the fixed
// 32-slot descriptor area, whatever the number of fields.
TEST(DbaseRowsRealWorld, DbaseTwoRecordsFollowTheFixedDescriptorArea) {
  const std::filesystem::path folder = testing::RealWorldDirectory("dbase");
  if (folder.empty()) GTEST_SKIP() << "the real-world samples (../shared/realworld/dbase) are not here";
  auto reader = OpenDbaseRecords(folder / "ruby-dbf/dbase_02.dbf", {});
  const test::RowDump dump = test::DumpRows(*reader);
  EXPECT_EQ(dump.rows, 9u);
  EXPECT_EQ(dump.text.substr(0, dump.text.find('\n')),
            "2\tStegman\tJoe\t4421 W 166th ST\tLAWNDALE\t90260-\t370-4846\t257-89-9632\t07/31/82\t  /  /\tTEC\tTCH\t6\t6");
}

}  // namespace
}  // namespace orvinel::engine
