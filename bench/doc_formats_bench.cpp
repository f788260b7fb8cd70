// The cost of the documentation formats: writes a folder of level-7 Paradox tables with the fixture
// writers (the shape bench/folder_bench.cpp uses: 30 fields, a primary key, two secondary indexes,
// checks and one link to the previous table each), documents it as text, Markdown and HTML with
// the program's unattended run, and prints each format's CPU time as a ratio to the text report's,
// its peak memory and the size of its file, in one run.
//   build/bench/orvinel_bench_doc_formats <orvinel binary> [table count, default 1000]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/paradox_writer.h"
#include "tests/support/temp_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvinel::testing;

constexpr int kFields = 30;
constexpr int kRepeats = 3;  // the best of three runs of each format

std::string TableName(int number) { return "T" + std::to_string(number); }

ParadoxTableFixture ParadoxTable(int number) {
  ParadoxTableFixture table;
  table.file_name = TableName(number) + ".DB";
  table.fields = {{"Id", 'I'}, {"Parent", 'I'}, {"Name", 'A', 30}, {"Sold", 'D'}, {"Total", '$'}};
  while (table.fields.size() < kFields) {
    table.fields.push_back({"Extra" + std::to_string(table.fields.size()), 'A', 20});
  }
  table.key_fields = 1;
  table.indexes = {{"", {"Name"}}, {"BySold", {"Sold", "Name"}, true}};
  table.checks = {{"Name", true}, {"Total", false, "0", "100000", "1"}};
  if (number > 0) table.constraints = {{"Up" + std::to_string(number), {"Parent"}, TableName(number - 1) + ".DB", {1}}};
  return table;
}

struct Cost {
  double cpu_seconds = 0;
  double peak_megabytes = 0;
};

// Runs a program to its end in `directory` and measures its CPU time and peak resident memory.
Cost Run(const std::vector<std::string>& arguments, const fs::path& directory) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + arguments[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed");
  const auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), static_cast<double>(usage.ru_maxrss) / 1024};
}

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
  for (int number = 0; number < count; ++number) specs.push_back(ParadoxTable(number));
  WriteParadoxDatabase(folder, std::move(specs));

  const std::vector<std::pair<std::string, std::string>> formats = {
      {"text", "out.txt"}, {"Markdown", "out.md"}, {"HTML", "out.html"}};
  std::printf("%d Paradox tables, %d fields, 2 secondary indexes, checks and one link each\n", count, kFields);
  std::printf("%-9s %9s %9s %7s %9s\n", "format", "CPU s", "x text", "MB", "file KB");
  double text_seconds = 0;
  for (const auto& [format, file] : formats) {
    Cost best{1e9, 0};
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      const Cost cost = Run({orvinel, "DBPATH=" + folder.string() + "/", "DOCFILE=" + file}, work.Path());
      if (cost.cpu_seconds < best.cpu_seconds) best = cost;
    }
    if (format == "text") text_seconds = best.cpu_seconds;
    std::printf("%-9s %9.3f %9.2f %7.1f %9.0f\n", format.c_str(), best.cpu_seconds,
                best.cpu_seconds / std::max(text_seconds, 1e-3), best.peak_megabytes,
                static_cast<double>(fs::file_size(work.Path() / file)) / 1024);
  }
  return 0;
}
