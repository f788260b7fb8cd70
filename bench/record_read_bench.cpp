// Decoding every field of every record, against the time the DBF-to-PostgreSQL converter pgdbf
// takes to convert the same file. Writes a table of numbers, text and dates (and a FoxPro variant
// with a memo per record) with the fixture writer, warms the page cache, then times both in
// child processes so that each one's peak resident memory is its own; the best of three runs.
//   build/bench/orvinel_bench_records [megabytes]      (or ORVINEL_BENCH_MB; default 100)
//   ORVINEL_BENCH_DIR=<folder> puts the tables there instead of the temporary folder.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/dbase/dbase_records.h"
#include "engine/dbi_errors.h"
#include "engine/paradox/paradox_records.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace orvinel;
using bench::BestRun;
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

// Child mode: decode every field of every record; prints the record count.
int Decode(const std::filesystem::path& table) {
  try {
    auto reader = table.extension() == ".DB" ? engine::OpenParadoxRecords(table, {}) : engine::OpenDbaseRecords(table, {});
    engine::FieldValue value;
    const int fields = static_cast<int>(reader->Fields().size());
    std::uint64_t records = 0;
    std::uint64_t checksum = 0;
    while (reader->Next()) {
      for (int field = 0; field < fields; ++field) {
        reader->ReadValue(field, value);
        checksum += value.text.size() + static_cast<std::uint64_t>(value.integer) + value.date.day;
      }
      ++records;
    }
    std::printf("%llu records, checksum %llu\n", static_cast<unsigned long long>(records),
                static_cast<unsigned long long>(checksum));
    return 0;
  } catch (const engine::EDBEngineError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

const char* const kNames[] = {"Anderson", "Baptiste", "Chen", "Dubois", "Eriksson", "Fernandez", "Gallagher", "Horvath"};
const char* const kCities[] = {"Amsterdam", "Boston", "Cork", "Dresden", "Eindhoven", "Florence", "Graz", "Helsinki"};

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
                   std::string(kNames[index % 8]) + ", " + kNames[(index / 8) % 8] + " " + std::to_string(index % 1000),
                   kCities[(index / 3) % 8],
                   testing::RightAligned(Digits(index * 7919 % 100000000, 2), 12),
                   testing::RightAligned(Digits(index * 104729 % 10000000, 4), 10),
                   Date(index),
                   Date(index * 31),
                   index % 3 == 0 ? "T" : "F"};
  if (memo) {
    const std::string text = "Order " + std::to_string(index) + " for " + kNames[index % 8] + " shipped to " + kCities[index % 8];
    record.values.push_back(testing::MemoPointer(memo->Add(text), 10));
  }
}

// The Paradox table of the same rows, for the Paradox/DBF ratio. The Paradox fixture writer writes
// blank records only so far; once it writes values, write the rows of Fill here and return the path.
std::optional<std::filesystem::path> WriteParadoxTwin(const std::filesystem::path&, std::uint64_t) { return std::nullopt; }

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
  if (argc == 3 && std::strcmp(argv[1], "decode") == 0) return Decode(argv[2]);
  const char* size_text = argc > 1 ? argv[1] : std::getenv("ORVINEL_BENCH_MB");
  const double megabytes = size_text ? std::strtod(size_text, nullptr) : 100;
  const auto records = static_cast<std::uint64_t>(megabytes * 1e6 / 100);

  std::optional<testing::TempDirectory> temporary;
  std::filesystem::path directory;
  if (const char* chosen = std::getenv("ORVINEL_BENCH_DIR")) {
    directory = chosen;
  } else {
    temporary.emplace();
    directory = temporary->Path();
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::printf("%llu records of 100 bytes\n", static_cast<unsigned long long>(records));

  const auto plain = directory / "PLAIN.DBF";
  testing::WriteDbfFile(plain, Layout(false), records,
                        [](std::uint64_t index, testing::DbfRecord& record) { Fill(index, record, nullptr); });
  ReadWholeFile(plain);
  const Run ours = BestRun({self, "decode", plain.string()});
  const Run pgdbf = BestRun({"pgdbf", plain.string()});
  Report("numbers, text and dates", ours, pgdbf, std::filesystem::file_size(plain));

  const auto with_memo = directory / "MEMO.DBF";
  const auto memo_file = directory / "MEMO.FPT";
  {
    testing::MemoWriter memo(testing::MemoFormat::foxpro, 64, memo_file);
    testing::WriteDbfFile(with_memo, Layout(true), records,
                          [&](std::uint64_t index, testing::DbfRecord& record) { Fill(index, record, &memo); });
  }
  ReadWholeFile(with_memo);
  ReadWholeFile(memo_file);
  const Run ours_memo = BestRun({self, "decode", with_memo.string()});
  const Run pgdbf_memo = BestRun({"pgdbf", "-m", memo_file.string(), with_memo.string()});
  Report("the same with a memo per record (FoxPro .FPT)", ours_memo, pgdbf_memo,
         std::filesystem::file_size(with_memo) + std::filesystem::file_size(memo_file));

  if (const auto paradox = WriteParadoxTwin(directory, records)) {
    ReadWholeFile(*paradox);
    const Run ours_paradox = BestRun({self, "decode", paradox->string()});
    std::printf("Paradox table of the same rows: %.3f s wall, %.3f s CPU, peak RSS %.1f MB; Paradox/DBF %.2f CPU (goal <= 1.5)\n",
                ours_paradox.seconds, ours_paradox.cpu_seconds, static_cast<double>(ours_paradox.peak_kilobytes) / 1024,
                ours_paradox.cpu_seconds / ours.cpu_seconds);
  } else {
    std::printf("Paradox table of the same rows: not measured (the Paradox fixture writer writes no values yet)\n");
  }
  return 0;
}
