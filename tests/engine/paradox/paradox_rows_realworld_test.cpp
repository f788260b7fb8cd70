#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_records.h"
#include "tests/support/row_dump.h"

// Every sample table's rows, compared with the row answers kept beside the samples: the number of
// rows and the SHA-256 of the canonical dump.
namespace orvinel::testing {
namespace {

std::filesystem::path SamplesDirectory() { return std::filesystem::path(ORVINEL_SHARED_DIR) / "realworld" / "paradox"; }

struct RowAnswer {
  std::uint64_t rows = 0;
  std::string sha256;
};

// The answers file lists each table as "### `folder/FILE.DB`" followed by
// "- rows: N; dump SHA-256: `hex`".
std::map<std::string, RowAnswer> ReadRowAnswers(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::map<std::string, RowAnswer> answers;
  const std::regex heading("^### `([^`]+)`");
  const std::regex answer("^- rows: ([0-9]+); dump SHA-256: `([0-9a-f]{64})`");
  std::string line;
  std::string table;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, heading)) {
      table = match[1];
    } else if (!table.empty() && std::regex_search(line, match, answer)) {
      answers[table] = {std::stoull(match[1]), match[2]};
      table.clear();
    }
  }
  return answers;
}

TEST(ParadoxRowsRealWorld, EveryAnsweredTableDumpsTheSameRows) {
  const auto answers_file = SamplesDirectory() / "ROWS.md";
  if (!std::filesystem::exists(answers_file)) GTEST_SKIP() << "no real-world Paradox samples at " << SamplesDirectory();
  const auto answers = ReadRowAnswers(answers_file);
  ASSERT_GT(answers.size(), 30u) << "the answers file did not parse";

  for (const auto& [table, answer] : answers) {
    SCOPED_TRACE(table);
    try {
      auto reader = engine::OpenParadoxRecords(SamplesDirectory() / table, {});
      const test::RowDump dump = test::DumpRows(*reader);
      EXPECT_EQ(dump.rows, answer.rows);
      EXPECT_EQ(dump.Sha256(), answer.sha256) << dump.text.substr(0, 2000);
    } catch (const engine::EDBEngineError& error) {
      ADD_FAILURE() << error.what() << "\n" << error.Detail();
    }
  }
}

}  // namespace
}  // namespace orvinel::testing
