// Decoding every field of every record of a large Paradox table of numbers, text and dates,
// written by the fixture writer. Prints the table's size, the time to read the file from the
// page cache, the time to decode it, the decoding rate and the peak resident memory.
//   build/bench/orvinel_bench_paradox_records [megabytes]     (or ORVINEL_BENCH_MB; default 100)
#include <sys/resource.h>

#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/paradox/paradox_records.h"
#include "engine/record_reader.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace {

using orvinel::testing::ParadoxTableFixture;

constexpr std::size_t kPatternRows = 997;  // distinct rows, repeated through the table
constexpr std::size_t kMaxBlocks = 0xFFFF;

ParadoxTableFixture Sales() {
  ParadoxTableFixture table;
  table.file_name = "SALES.DB";
  table.level = orvinel::testing::ParadoxLevel::v7;
  table.fields = {{"Id", 'I'},          {"Amount", 'N'},    {"Price", '$'},    {"Customer", 'A', 30},
                  {"City", 'A', 20},    {"Sold", 'D'},      {"Stamp", '@'},    {"Quantity", 'S'},
                  {"Exact", '#', 2},    {"Paid", 'L'}};
  const char* cities[] = {"Berlin", "Zürich", "São Paulo", "Oslo", "Kraków", ""};
  for (std::size_t i = 0; i < kPatternRows; ++i) {
    const std::string n = std::to_string(i);
    table.rows.push_back({n, std::to_string(static_cast<double>(i) * 1.25 - 300), std::to_string(i % 500) + ".99",
                          "Customer number " + n, cities[i % 6], "20" + std::to_string(10 + i % 15) + "-0" +
                              std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10),
                          "2024-03-1" + std::to_string(i % 10) + " 12:34:56.789", std::to_string(int(i % 2000) - 1000),
                          std::to_string(i * 37) + "." + std::to_string(10 + i % 90), i % 3 ? "TRUE" : "FALSE"});
  }
  return table;
}

double PeakRssMegabytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// CPU time of this process: on a busy machine it shows the cost of decoding apart from waiting.
double CpuSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const char* from_environment = std::getenv("ORVINEL_BENCH_MB");
  const double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : from_environment ? std::strtod(from_environment, nullptr) : 100;
  ParadoxTableFixture table = Sales();
  const std::size_t record_size = 4 + 8 + 8 + 30 + 20 + 4 + 8 + 2 + 17 + 1;
  const auto records = static_cast<std::uint64_t>(megabytes * 1e6 / static_cast<double>(record_size));
  // Block numbers are words: large tables need large blocks, as Paradox itself chooses them.
  for (const int kib : {4, 8, 16, 32}) {
    table.block_size_kib = kib;
    const std::size_t per_block = (static_cast<std::size_t>(kib) * 1024 - 6) / record_size;
    if ((records + per_block - 1) / per_block <= kMaxBlocks) break;
  }

  orvinel::testing::TempDirectory directory;
  const auto path = orvinel::testing::WriteLargeParadoxTable(directory.Path(), table, records);
  const double file_mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;

  // Warm the page cache, and time a plain read of the file for comparison.
  std::vector<char> chunk(1 << 20);
  auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 2; ++round) {
    start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    }
  }
  const double read_seconds = Seconds(start);

  start = std::chrono::steady_clock::now();
  const double cpu_start = CpuSeconds();
  auto reader = orvinel::engine::OpenParadoxRecords(path, {});
  orvinel::engine::FieldValue value;
  const int fields = static_cast<int>(reader->Fields().size());
  std::uint64_t rows = 0;
  std::uint64_t checksum = 0;  // keeps the decoding from being optimised away
  while (reader->Next()) {
    for (int field = 0; field < fields; ++field) {
      reader->ReadValue(field, value);
      checksum += static_cast<std::uint64_t>(value.integer) + value.text.size() + static_cast<std::uint64_t>(value.millisecond) +
                  static_cast<std::uint64_t>(value.kind);
    }
    ++rows;
  }
  const double decode_seconds = Seconds(start);
  const double decode_cpu_seconds = CpuSeconds() - cpu_start;

  std::printf("Paradox table: %.1f MB, %ju records of %zu bytes, %d KiB blocks\n", file_mb,
              static_cast<std::uintmax_t>(rows), record_size, table.block_size_kib);
  std::printf("read from the page cache: %.3f s\n", read_seconds);
  std::printf("decode every field:       %.3f s  (%.0f MB/s, %.1f M values/s)\n", decode_seconds,
              file_mb / decode_seconds, static_cast<double>(rows) * fields / decode_seconds / 1e6);
  std::printf("  CPU time of decoding:   %.3f s  (%.0f MB/s)\n", decode_cpu_seconds, file_mb / decode_cpu_seconds);
  std::printf("peak RSS: %.1f MB   (checksum %ju)\n", PeakRssMegabytes(), static_cast<std::uintmax_t>(checksum));
  return rows == records ? 0 : 1;
}
