// Decoding every value of every row of an Access table, against the time mdbtools' mdb-export
// takes to export the same table as CSV through the same library. Writes a Jet 4 database of one
// table (numbers, text, dates, a flag and a short memo a row) with the fixture writer, warms the
// page cache, then times each program in a child process so that its peak resident memory is its
// own, taking turns, the best of three runs. Our time includes the structure probe made when the
// file is first opened.
//   build/bench/orvinel_bench_access_rows [megabytes]   (default 10; up to about 100, as the table's
//                                                       data pages must fit one inline usage map)
//   ORVINEL_BENCH_DIR=<folder> puts the database there (and keeps it) instead of a temporary folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/access/access_table.h"
#include "tests/support/access_writer.h"

namespace {

using namespace orvinel;
using bench::BestRuns;
using bench::Run;
using test::AccessDouble;
using test::AccessLittleEndian;
using test::AccessText;
using test::AccessType;

constexpr const char* kTableName = "Orders";

test::AccessTableFixture Orders(std::uint64_t rows) {
  test::AccessTableFixture table;
  table.name = kTableName;
  table.columns = {{"Id", AccessType::long_integer},  {"Customer", AccessType::text, 60},
                   {"City", AccessType::text, 40},    {"Amount", AccessType::currency},
                   {"Rate", AccessType::double_},     {"Ordered", AccessType::date_time},
                   {"Paid", AccessType::boolean},     {"Notes", AccessType::memo}};
  table.rows.reserve(rows);
  for (std::uint64_t i = 0; i < rows; ++i) {
    table.rows.push_back({AccessLittleEndian(i + 1, 4), AccessText(bench::PersonName(i)), AccessText(bench::City(i)),
                          AccessLittleEndian(i * 7919 % 100000000 * 100, 8), AccessDouble(static_cast<double>(i % 10007) / 7),
                          AccessDouble(36526.0 + static_cast<double>(i % 25000) + 0.5), std::string(1, i % 3 == 0 ? '\1' : '\0'),
                          AccessText("Order " + std::to_string(i))});
  }
  return table;
}

void Report(const Run& ours, const Run& export_run, std::uintmax_t bytes) {
  std::printf("one table: %.1f MB\n", static_cast<double>(bytes) / 1e6);
  std::printf("  row reader: %.3f s wall, %.3f s CPU (%.0f MB/s of CPU), peak RSS %.1f MB%s\n", ours.seconds,
              ours.cpu_seconds, static_cast<double>(bytes) / 1e6 / ours.cpu_seconds, ours.PeakMegabytes(),
              ours.ok ? "" : "  FAILED");
  if (!export_run.ok) {
    std::printf("  mdb-export: did not run (install mdbtools)\n");
    return;
  }
  std::printf("  mdb-export: %.3f s wall, %.3f s CPU, peak RSS %.1f MB\n", export_run.seconds, export_run.cpu_seconds,
              export_run.PeakMegabytes());
  std::printf("  ratio reader/mdb-export: %.3f wall, %.3f CPU\n", ours.seconds / export_run.seconds,
              ours.cpu_seconds / export_run.cpu_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "decode") == 0) {
    return bench::DecodeEveryValue([&] { return engine::OpenAccessRecords(argv[2], kTableName); });
  }
  const double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : 10;
  // About 130 bytes a row as stored, with its slot.
  const auto rows = static_cast<std::uint64_t>(megabytes * 1e6 / 130);

  const bench::BenchDirectory bench_directory;
  const std::filesystem::path& directory = bench_directory.Path();
  const auto file = directory / "orders.mdb";
  {
    const auto bytes = test::AccessDatabase(1, {Orders(rows)});
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  std::printf("%llu rows\n", static_cast<unsigned long long>(rows));
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::vector<Run> runs = BestRuns({{self, "decode", file.string()}, {"mdb-export", file.string(), kTableName}});
  Report(runs[0], runs[1], std::filesystem::file_size(file));
  return 0;
}
