// The cost of the documentation formats: writes a folder of level-7 Paradox tables with the fixture
// writers (the shape bench/folder_bench.cpp uses: 30 fields, a primary key, two secondary indexes,
// checks and one link to the previous table each), documents it as text, Markdown and HTML with
// the program's unattended run, and prints each format's CPU time as a ratio to the text report's,
// its peak memory and the size of its file, in one run; with several table counts, also each
// format's growth from the second-largest folder to the largest.
//   build/bench/orvinel_bench_doc_formats <orvinel binary> [table counts, default 1000 5000]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvinel::testing;
namespace bench = orvinel::bench;

constexpr int kRepeats = 3;  // the best of three runs of each format

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <orvinel binary> [table counts]\n", argv[0]);
    return 2;
  }
  const std::string orvinel = fs::absolute(argv[1]).string();
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 5000};

  const std::vector<std::pair<std::string, std::string>> formats = {
      {"text", "out.txt"}, {"Markdown", "out.md"}, {"HTML", "out.html"}};
  std::map<int, std::map<std::string, double>> seconds;  // by table count, then format
  for (const int count : counts) {
    TempDirectory work;
    const fs::path folder = work.Path() / "tables";
    fs::create_directories(folder);
    std::vector<ParadoxTableFixture> specs;
    for (int number = 0; number < count; ++number) specs.push_back(bench::FolderTable(number));
    WriteParadoxDatabase(folder, std::move(specs));

    std::printf("%d Paradox tables, %d fields, 2 secondary indexes, checks and one link each\n", count,
                bench::kFolderTableFields);
    std::printf("%-9s %9s %9s %7s %9s\n", "format", "CPU s", "x text", "MB", "file KB");
    for (const auto& [format, file] : formats) {
      bench::Run best;
      best.cpu_seconds = 1e9;
      for (int repeat = 0; repeat < kRepeats; ++repeat) {
        const bench::Run cost =
            bench::RunToEnd({orvinel, "DBPATH=" + folder.string() + "/", "DOCFILE=" + file}, work.Path());
        if (cost.cpu_seconds < best.cpu_seconds) best = cost;
      }
      seconds[count][format] = best.cpu_seconds;
      std::printf("%-9s %9.3f %9.2f %7.1f %9.0f\n", format.c_str(), best.cpu_seconds,
                  best.cpu_seconds / std::max(seconds[count]["text"], 1e-3), best.PeakMegabytes(),
                  static_cast<double>(fs::file_size(work.Path() / file)) / 1024);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  if (seconds.size() >= 2) {
    const auto& [small_count, small] = *std::prev(seconds.end(), 2);
    const auto& [large_count, large] = *seconds.rbegin();
    std::printf("growth %d -> %d tables:", small_count, large_count);
    for (const auto& [format, file] : formats) {
      std::printf(" %s %.2fx", format.c_str(), large.at(format) / std::max(small.at(format), 1e-3));
    }
    std::printf("\n");
  }
  return 0;
}
