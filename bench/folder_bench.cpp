// The cost of a whole folder: writes folders of level-7 Paradox and dBASE tables with the fixture
// writers (30 fields, a primary key, two secondary indexes, checks and one integrity link each),
// then runs the program's unattended documentation, Pascal and PostgreSQL runs on them and
// compares each run's CPU time with `cat` of the same files, in one run. Prints the growth from
// the second-largest to the largest folder and each run's peak memory.
//   build/bench/orvinel_bench_folder <orvinel binary> [table counts, default 10 100 1000 5000]
//   build/bench/orvinel_bench_folder --write <Paradox|dBASE> <tables> <folder>   (one folder, kept, for profiling)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvinel::testing;
namespace bench = orvinel::bench;

void WriteParadoxFolder(const fs::path& directory, int tables) {
  std::vector<ParadoxTableFixture> specs;
  for (int number = 0; number < tables; ++number) specs.push_back(bench::FolderTable(number));
  WriteParadoxDatabase(directory, std::move(specs));
}

void WriteDbaseFolder(const fs::path& directory, int tables) {
  for (int number = 0; number < tables; ++number) {
    DbfTable table;
    table.version = 0x04;
    table.language_name = "DBWINUS0";
    table.production_index = true;
    table.fields = {{"Id", 'N', 8}, {"Parent", 'N', 8}, {"Name", 'C', 30}, {"Sold", 'D', 8}, {"Total", 'N', 12, 2}};
    while (table.fields.size() < bench::kFolderTableFields) {
      table.fields.push_back({"Extra" + std::to_string(table.fields.size()), 'C', 20});
    }
    table.properties = {{3, 1, ""}, {5, 2, "        0.00"}};
    const std::string name = bench::FolderTableName(number);
    if (number + 1 < tables) table.links.push_back({true, "Up" + std::to_string(number + 1), bench::FolderTableName(number + 1) + ".DBF", "ID", "PARENT"});
    if (number > 0) table.links.push_back({false, "Up" + std::to_string(number), bench::FolderTableName(number - 1), "PARENT", "ID"});
    WriteFileBytes(directory / (name + ".DBF"), DbfImage(table));
    WriteFileBytes(directory / (name + ".MDX"), MdxImage(name, {{"ID", "Id", true, false, true, false, 'N'},
                                                                {"PARENT", "Parent", true, false, false, false, 'N'},
                                                                {"NAME", "Name"}}));
  }
}

struct Measurement {
  double cat = 0;
  std::map<std::string, bench::Run> runs;
};

// Each run's parameters after the source; the output file is written to the run folder.
const std::vector<std::pair<std::string, std::vector<std::string>>> kRuns = {
    {"documentation", {"DOCFILE=out.txt"}},
    {"Pascal", {"PROCFILE=out.pas"}},
    {"PostgreSQL", {"TARGET=PostgreSQL", "PROCFILE=out.sql"}},
};

// `run_directory` holds the map file and receives the outputs; it is the runs' working directory.
// Each program's best of three runs, taking turns.
Measurement Measure(const std::string& orvinel, const fs::path& run_directory, const fs::path& folder) {
  std::vector<std::string> cat{"cat"};
  for (const auto& entry : fs::directory_iterator(folder)) cat.push_back(entry.path().string());
  bench::RunToEnd(cat, folder);  // warms the page cache
  std::vector<std::vector<std::string>> programs{cat};
  for (const auto& [name, parameters] : kRuns) {
    std::vector<std::string> arguments{orvinel, "DBPATH=" + folder.string() + "/"};
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    programs.push_back(arguments);
  }
  const std::vector<bench::Run> best = bench::BestRuns(programs, 3, run_directory);
  Measurement measurement;
  measurement.cat = best[0].cpu_seconds;
  for (std::size_t i = 0; i < kRuns.size(); ++i) {
    if (!best[i + 1].ok) throw std::runtime_error(kRuns[i].first + " run failed");
    measurement.runs[kRuns[i].first] = best[i + 1];
  }
  return measurement;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <orvinel binary> [table counts]\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--write") {
    if (argc != 5) return 2;
    const std::string family = argv[2];
    fs::create_directories(argv[4]);
    (family == "dBASE" ? WriteDbaseFolder : WriteParadoxFolder)(argv[4], std::atoi(argv[3]));
    return 0;
  }
  const std::string orvinel = fs::absolute(argv[1]).string();
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10, 100, 1000, 5000};

  TempDirectory work;
  const fs::path run_directory = work.Path() / "run";
  fs::create_directories(run_directory);
  fs::copy_file(fs::path(ORVINEL_SOURCE_DIR) / "SQL Maps.txt", run_directory / "SQL Maps.txt");

  for (const auto& [family, write] : std::vector<std::pair<std::string, void (*)(const fs::path&, int)>>{
           {"Paradox", WriteParadoxFolder}, {"dBASE", WriteDbaseFolder}}) {
    std::map<int, Measurement> by_count;
    std::printf("%s, level 7, %d fields, 2 secondary indexes, checks and one link per table\n", family.c_str(),
                bench::kFolderTableFields);
    std::printf("%7s %9s", "tables", "cat s");
    for (const auto& run : kRuns) std::printf(" %14s %7s %7s", (run.first + " s").c_str(), "x cat", "MB");
    std::printf("\n");
    for (const int count : counts) {
      const fs::path folder = work.Path() / (family + std::to_string(count));
      fs::create_directories(folder);
      write(folder, count);
      const Measurement measurement = Measure(orvinel, run_directory, folder);
      std::printf("%7d %9.3f", count, measurement.cat);
      for (const auto& run : kRuns) {
        const bench::Run& cost = measurement.runs.at(run.first);
        std::printf(" %14.3f %7.1f %7.1f", cost.cpu_seconds, cost.cpu_seconds / std::max(measurement.cat, 1e-3),
                    cost.PeakMegabytes());
      }
      std::printf("\n");
      std::fflush(stdout);
      by_count[count] = measurement;
      fs::remove_all(folder);
    }
    if (by_count.size() >= 2) {
      const auto& [small_count, small] = *std::prev(by_count.end(), 2);
      const auto& [large_count, large] = *by_count.rbegin();
      std::printf("growth %d -> %d tables:", small_count, large_count);
      for (const auto& run : kRuns) {
        std::printf(" %s %.2fx", run.first.c_str(),
                    large.runs.at(run.first).cpu_seconds / std::max(small.runs.at(run.first).cpu_seconds, 1e-3));
      }
      std::printf("\n\n");
    }
  }
  return 0;
}
