#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/notices.h"
#include "engine/record_reader.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

namespace orvinel::bench {

// What a child program cost: wall time, CPU time (user and system: steadier than wall time on a
// busy machine) and peak resident memory, each its own since it runs in a process of its own.
struct Run {
  double seconds = 0;
  double cpu_seconds = 0;
  long peak_kilobytes = 0;
  bool ok = false;  // started and exited with status 0

  double PeakMegabytes() const { return static_cast<double>(peak_kilobytes) / 1024; }
};

// Runs a program to its end, in `directory` when one is given, its standard output going to `output`.
Run RunChild(const std::vector<std::string>& arguments, const std::string& output = "/dev/null",
             const std::filesystem::path& directory = {});
// The same, raising std::runtime_error when the program cannot start or fails.
Run RunToEnd(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
             const std::string& output = "/dev/null");
// The best of three runs: other work on the machine only ever makes a run slower.
Run BestRun(const std::vector<std::string>& arguments, const std::string& output = "/dev/null");
// The best of `rounds` runs of each program, taking turns, so that a busy spell on the machine
// slows all of them alike and their ratios hold.
// Each runs in `directory` (the current one when empty).
std::vector<Run> BestRuns(const std::vector<std::vector<std::string>>& programs, int rounds = 3,
                          const std::filesystem::path& directory = {});

// Where a bench writes its files: the folder ORVINEL_BENCH_DIR names (made when missing, and kept),
// else a temporary one (removed at the end).
// Notices of a bench's child runs, on standard error.
class StandardErrorNotices final : public Notices {
 public:
  void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

class BenchDirectory {
 public:
  BenchDirectory();
  const std::filesystem::path& Path() const { return m_path; }
  bool Temporary() const { return m_temporary.has_value(); }

 private:
  std::optional<testing::TempDirectory> m_temporary;
  std::filesystem::path m_path;
};

// A bench's child mode: decodes every value of every record of the reader `open` gives, printing
// the count and a checksum; prints the engine's error and returns 1 when reading fails.
int DecodeEveryValue(const std::function<std::unique_ptr<engine::RecordReader>()>& open);

// Record values of the generated tables: a number with `decimals` digits after the point, and a
// date (yyyymmdd) that the index spreads over seventy years.
std::string Digits(std::uint64_t value, int decimals);
std::string Date(std::uint64_t index);
// A person's name ("Chen, Anderson 2") and a city, both cycling with the index.
std::string PersonName(std::uint64_t index);
std::string City(std::uint64_t index);

// The folder benches' Paradox table number `number`: 30 fields, a primary key, two secondary
// indexes, checks and one link to the table before it.
constexpr int kFolderTableFields = 30;
std::string FolderTableName(int number);
testing::ParadoxTableFixture FolderTable(int number);

}  // namespace orvinel::bench
