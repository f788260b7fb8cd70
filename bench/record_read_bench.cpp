// Decoding every field of every record, against the time the DBF-to-PostgreSQL converter pgdbf
// takes to convert the same file. Writes a table of numbers, text and dates, the same rows as a
// Paradox table, and a FoxPro variant with a memo per record, with the fixture writers; warms the
// page cache, then times each program in a child process so that its peak resident memory is its
// own, taking turns, the best of three runs.
//   build/bench/orvinel_bench_records [megabytes]      (or ORVINEL_BENCH_MB; default 10, 1000 for 1 GB)
//   ORVINEL_BENCH_DIR=<folder> puts the tables there (and keeps them) instead of a temporary folder.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/dbase/dbase_records.h"
#include "engine/paradox/paradox_records.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"

namespace {

using namespace orvinel;
using bench::BestRuns;
using bench::Date;
using bench::Digits;
using bench::Run;

void ReadWholeFile(const std::filesystem::path& path) {
  const int file = ::open(path.c_str(), O_RDONLY);
  if (file < 0) return;
  static char buffer[1 << 20];
  while (::read(file, buffer, sizeof buffer) > 0) {
  }
  ::close(file);
}

// Numbers, text and dates; 100 bytes a record.
testing::DbfTable Layout(bool with_memo) {
  testing::DbfTable table;
  table.version = with_memo ? 0xF5 : 0x03;
  table.language_driver = 0x57;
  table.fields = {{"ID", 'N', 10},    {"NAME", 'C', 30}, {"CITY", 'C', 20}, {"AMOUNT", 'N', 12, 2},
                  {"RATE", 'F', 10, 4}, {"BORN", 'D', 8},  {"SINCE", 'D', 8}, {"ACTIVE", 'L', 1}};
  if (with_memo) table.fields.push_back({"NOTES", 'M', 10});
  return table;
}

void Fill(std::uint64_t index, testing::DbfRecord& record, testing::MemoWriter* memo) {
  record.values = {testing::RightAligned(std::to_string(index + 1), 10),
                   bench::PersonName(index),
                   bench::City(index),
                   testing::RightAligned(Digits(index * 7919 % 100000000, 2), 12),
                   testing::RightAligned(Digits(index * 104729 % 10000000, 4), 10),
                   Date(index),
                   Date(index * 31),
                   index % 3 == 0 ? "T" : "F"};
  if (memo) {
    const std::string text = "Order " + std::to_string(index) + " for " + bench::PersonName(index) + " shipped to " + bench::City(index);
    record.values.push_back(testing::MemoPointer(memo->Add(text), 10));
  }
}

std::string IsoDate(const std::string& compact) {
  return compact.substr(0, 4) + "-" + compact.substr(4, 2) + "-" + compact.substr(6, 2);
}

// The Paradox table of the same rows, each field in the Paradox type of the same kind (the
// exact decimal as BCD, the binary one as a number), for the Paradox/DBF ratio.
std::filesystem::path WriteParadoxTwin(const std::filesystem::path& directory, std::uint64_t records) {
  testing::ParadoxTableFixture table;
  table.file_name = "PLAIN.DB";
  table.fields = {{"ID", 'I'},        {"NAME", 'A', 30}, {"CITY", 'A', 20}, {"AMOUNT", '#', 2},
                  {"RATE", 'N'},      {"BORN", 'D'},     {"SINCE", 'D'},    {"ACTIVE", 'L'}};
  constexpr std::size_t kRecordSize = 4 + 30 + 20 + 17 + 8 + 4 + 4 + 1;
  constexpr std::uint64_t kMaxBlocks = 0xFFFF;  // block numbers are words: large tables need large blocks
  for (const int kib : {4, 8, 16, 32}) {
    table.block_size_kib = kib;
    const std::uint64_t per_block = (static_cast<std::uint64_t>(kib) * 1024 - 6) / kRecordSize;
    if ((records + per_block - 1) / per_block <= kMaxBlocks) break;
  }
  return testing::WriteLargeParadoxTable(directory, table, records, [](std::uint64_t index, std::vector<std::string>& row) {
    testing::DbfRecord record;
    Fill(index, record, nullptr);
    const auto trimmed = [](const std::string& text) { return text.substr(text.find_first_not_of(' ')); };
    row = {trimmed(record.values[0]), record.values[1], record.values[2], trimmed(record.values[3]),
           trimmed(record.values[4]), IsoDate(record.values[5]), IsoDate(record.values[6]),
           record.values[7] == "T" ? "TRUE" : "FALSE"};
  });
}

void Report(const char* label, const Run& ours, const Run& pgdbf, std::uint64_t bytes) {
  std::printf("%s: %.1f MB\n", label, static_cast<double>(bytes) / 1e6);
  std::printf("  record reader: %.3f s wall, %.3f s CPU (%.0f MB/s of CPU), peak RSS %.1f MB%s\n", ours.seconds,
              ours.cpu_seconds, static_cast<double>(bytes) / 1e6 / ours.cpu_seconds,
              static_cast<double>(ours.peak_kilobytes) / 1024, ours.ok ? "" : "  FAILED");
  if (!pgdbf.ok) {
    std::printf("  pgdbf: did not run (install it: scripts/install-deps.sh)\n");
    return;
  }
  std::printf("  pgdbf:         %.3f s wall, %.3f s CPU, peak RSS %.1f MB\n", pgdbf.seconds, pgdbf.cpu_seconds,
              static_cast<double>(pgdbf.peak_kilobytes) / 1024);
  std::printf("  ratio reader/pgdbf: %.3f wall, %.3f CPU (goal <= 0.2)\n", ours.seconds / pgdbf.seconds,
              ours.cpu_seconds / pgdbf.cpu_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "decode") == 0) {
    const std::filesystem::path table = argv[2];
    return bench::DecodeEveryValue([&] {
      return table.extension() == ".DB" ? engine::OpenParadoxRecords(table, {}) : engine::OpenDbaseRecords(table, {});
    });
  }
  const char* size_text = argc > 1 ? argv[1] : std::getenv("ORVINEL_BENCH_MB");
  const double megabytes = size_text ? std::strtod(size_text, nullptr) : 10;
  const auto records = static_cast<std::uint64_t>(megabytes * 1e6 / 100);

  const bench::BenchDirectory bench_directory;
  const std::filesystem::path& directory = bench_directory.Path();
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::printf("%llu records of 100 bytes\n", static_cast<unsigned long long>(records));

  // Each table is removed once measured, so that a large run needs the disk space of one at a time.
  const auto done_with = [&](const std::filesystem::path& file) {
    if (bench_directory.Temporary()) std::filesystem::remove(file);
  };
  const auto plain = directory / "PLAIN.DBF";
  testing::WriteDbfFile(plain, Layout(false), records,
                        [](std::uint64_t index, testing::DbfRecord& record) { Fill(index, record, nullptr); });
  const auto paradox = WriteParadoxTwin(directory, records);
  ReadWholeFile(plain);
  ReadWholeFile(paradox);
  const std::vector<Run> runs =
      BestRuns({{self, "decode", plain.string()}, {"pgdbf", plain.string()}, {self, "decode", paradox.string()}});
  const Run& ours = runs[0];
  Report("numbers, text and dates", ours, runs[1], std::filesystem::file_size(plain));
  const Run& ours_paradox = runs[2];
  std::printf("the same rows as a Paradox table: %.1f MB\n", static_cast<double>(std::filesystem::file_size(paradox)) / 1e6);
  std::printf("  record reader: %.3f s wall, %.3f s CPU, peak RSS %.1f MB%s\n", ours_paradox.seconds,
              ours_paradox.cpu_seconds, ours_paradox.PeakMegabytes(), ours_paradox.ok ? "" : "  FAILED");
  std::printf("  ratio Paradox/DBF: %.2f wall, %.2f CPU (goal <= 1.5)\n", ours_paradox.seconds / ours.seconds,
              ours_paradox.cpu_seconds / ours.cpu_seconds);
  done_with(plain);
  done_with(paradox);

  const auto with_memo = directory / "MEMO.DBF";
  const auto memo_file = directory / "MEMO.FPT";
  {
    testing::MemoWriter memo(testing::MemoFormat::foxpro, 64, memo_file);
    testing::WriteDbfFile(with_memo, Layout(true), records,
                          [&](std::uint64_t index, testing::DbfRecord& record) { Fill(index, record, &memo); });
  }
  ReadWholeFile(with_memo);
  ReadWholeFile(memo_file);
  const std::vector<Run> memo_runs =
      BestRuns({{self, "decode", with_memo.string()}, {"pgdbf", "-m", memo_file.string(), with_memo.string()}});
  Report("the same with a memo per record (FoxPro .FPT)", memo_runs[0], memo_runs[1],
         std::filesystem::file_size(with_memo) + std::filesystem::file_size(memo_file));
  done_with(with_memo);
  done_with(memo_file);
  return 0;
}
