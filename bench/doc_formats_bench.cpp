// The cost of the documentation formats: writes a folder of level-7 Paradox tables with the fixture
// writers (the shape bench/folder_bench.cpp uses: 30 fields, a primary key, two secondary indexes,
// checks and one link to the previous table each), documents it as text, Markdown and HTML with
// the program's unattended run, and prints each format's CPU time as a ratio to the text report's,
// its peak memory and the size of its file, in one run.
//   build/bench/orvinel_bench_doc_formats <orvinel binary> [table count, default 1000]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    std::fprintf(stderr, "usage: %s <orvinel binary> [table count]\n", argv[0]);
    return 2;
  }
  const std::string orvinel = fs::absolute(argv[1]).string();
  const int count = argc >= 3 ? std::atoi(argv[2]) : 1000;

  TempDirectory work;
  const fs::path folder = work.Path() / "tables";
  fs::create_directories(folder);
  std::vector<ParadoxTableFixture> specs;
  for (int number = 0; number < count; ++number) specs.push_back(bench::FolderTable(number));
  WriteParadoxDatabase(folder, std::move(specs));

  const std::vector<std::pair<std::string, std::string>> formats = {
      {"text", "out.txt"}, {"Markdown", "out.md"}, {"HTML", "out.html"}};
  std::printf("%d Paradox tables, %d fields, 2 secondary indexes, checks and one link each\n", count, bench::kFolderTableFields);
  std::printf("%-9s %9s %9s %7s %9s\n", "format", "CPU s", "x text", "MB", "file KB");
  double text_seconds = 0;
  for (const auto& [format, file] : formats) {
    bench::Run best;
    best.cpu_seconds = 1e9;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      const bench::Run cost = bench::RunToEnd({orvinel, "DBPATH=" + folder.string() + "/", "DOCFILE=" + file}, work.Path());
      if (cost.cpu_seconds < best.cpu_seconds) best = cost;
    }
    if (format == "text") text_seconds = best.cpu_seconds;
    std::printf("%-9s %9.3f %9.2f %7.1f %9.0f\n", format.c_str(), best.cpu_seconds,
                best.cpu_seconds / std::max(text_seconds, 1e-3), best.PeakMegabytes(),
                static_cast<double>(fs::file_size(work.Path() / file)) / 1024);
  }
  return 0;
}
