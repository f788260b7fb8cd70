// Reading a table's structure reads headers only, so its cost must not grow with the number of
// records. Writes the same Paradox table with few and with many records and times both reads in
// one run; prints the times and their ratio (near 1 when the claim holds).
//   build/bench/orvinel_bench_structure [large record count]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/session.h"
#include "engine/table.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace {

using orvinel::testing::ParadoxTableFixture;

constexpr int kRounds = 2000;

ParadoxTableFixture Orders(const std::string& file_name, std::uint32_t records) {
  ParadoxTableFixture table;
  table.file_name = file_name;
  table.fields = {{"OrderNo", '+'}, {"Customer", 'A', 30}, {"Sold", '@'}, {"Total", '$'}, {"Notes", 'M', 20}};
  table.key_fields = 1;
  table.indexes = {{"", {"Customer"}}, {"BySold", {"Sold", "Customer"}, true}};
  table.checks.push_back({"Customer", true});
  table.records = records;
  return table;
}

// Seconds per full structure read (fields and indexes), averaged over kRounds.
double SecondsPerRead(orvinel::engine::Session& session, const std::string& directory, const std::string& table_name) {
  orvinel::engine::TTable table(session);
  table.DatabaseName = directory;
  table.TableName = table_name;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < kRounds; ++round) {
    table.FieldDefs.Update();
    table.IndexDefs.Update();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / kRounds;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t large = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 500'000;
  orvinel::testing::TempDirectory directory;
  orvinel::testing::WriteParadoxTable(directory.Path(), Orders("SMALL.DB", 10));
  orvinel::testing::WriteParadoxTable(directory.Path(), Orders("LARGE.DB", large));
  orvinel::engine::Session session(directory.Path() / "no-aliases.conf");

  SecondsPerRead(session, directory.PathWithSlash(), "SMALL.DB");  // warm the file cache for both
  SecondsPerRead(session, directory.PathWithSlash(), "LARGE.DB");
  const double small_seconds = SecondsPerRead(session, directory.PathWithSlash(), "SMALL.DB");
  const double large_seconds = SecondsPerRead(session, directory.PathWithSlash(), "LARGE.DB");
  std::printf("structure read, %u records: %.1f us (file %ju bytes)\n", 10u, small_seconds * 1e6,
              static_cast<std::uintmax_t>(std::filesystem::file_size(directory.Path() / "SMALL.DB")));
  std::printf("structure read, %u records: %.1f us (file %ju bytes)\n", large, large_seconds * 1e6,
              static_cast<std::uintmax_t>(std::filesystem::file_size(directory.Path() / "LARGE.DB")));
  std::printf("ratio large/small: %.2f\n", large_seconds / small_seconds);
  return 0;
}
