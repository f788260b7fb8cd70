#include "bench/bench_support.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/dbi_errors.h"

extern char** environ;

namespace orvinel::bench {
namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

}  // namespace

BenchDirectory::BenchDirectory() {
  if (const char* chosen = std::getenv("ORVINEL_BENCH_DIR")) {
    m_path = chosen;
    std::filesystem::create_directories(m_path);
  } else {
    m_path = m_temporary.emplace().Path();
  }
}

int DecodeEveryValue(const std::function<std::unique_ptr<engine::RecordReader>()>& open) {
  try {
    const auto reader = open();
    std::vector<engine::FieldValue> values;
    std::uint64_t records = 0;
    std::uint64_t checksum = 0;
    while (reader->Next()) {
      reader->ReadValues(values);
      for (const auto& value : values) {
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

Run RunChild(const std::vector<std::string>& arguments, const std::string& output,
             const std::filesystem::path& directory) {
  // The child starts in this process's memory and takes its peak along through exec: give back
  // what the folder writers freed and reset the peak, else a child's figure is at least ours.
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const double start = Now();
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return {};
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return {Now() - start, Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

Run RunToEnd(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
             const std::string& output) {
  const Run run = RunChild(arguments, output, directory);
  if (!run.ok) throw std::runtime_error(arguments.front() + " failed or cannot start");
  return run;
}

Run BestRun(const std::vector<std::string>& arguments, const std::string& output) {
  Run best = RunChild(arguments, output);
  for (int round = 1; round < 3; ++round) {
    const Run run = RunChild(arguments, output);
    best.seconds = std::min(best.seconds, run.seconds);
    best.cpu_seconds = std::min(best.cpu_seconds, run.cpu_seconds);
    best.peak_kilobytes = std::max(best.peak_kilobytes, run.peak_kilobytes);
    best.ok = best.ok && run.ok;
  }
  return best;
}

std::vector<Run> BestRuns(const std::vector<std::vector<std::string>>& programs, int rounds,
                          const std::filesystem::path& directory) {
  std::vector<Run> best(programs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const Run run = RunChild(programs[i], "/dev/null", directory);
      if (round == 0) {
        best[i] = run;
        continue;
      }
      best[i].seconds = std::min(best[i].seconds, run.seconds);
      best[i].cpu_seconds = std::min(best[i].cpu_seconds, run.cpu_seconds);
      best[i].peak_kilobytes = std::max(best[i].peak_kilobytes, run.peak_kilobytes);
      best[i].ok = best[i].ok && run.ok;
    }
  }
  return best;
}

namespace {
const char* const kNames[] = {"Anderson", "Baptiste", "Chen", "Dubois", "Eriksson", "Fernandez", "Gallagher", "Horvath"};
const char* const kCities[] = {"Amsterdam", "Boston", "Cork", "Dresden", "Eindhoven", "Florence", "Graz", "Helsinki"};
}  // namespace

std::string PersonName(std::uint64_t index) {
  return std::string(kNames[index % 8]) + ", " + kNames[(index / 8) % 8] + " " + std::to_string(index % 1000);
}

std::string City(std::uint64_t index) { return kCities[(index / 3) % 8]; }

std::string Digits(std::uint64_t value, int decimals) {
  std::string text = std::to_string(value);
  if (decimals == 0) return text;
  const auto places = static_cast<std::size_t>(decimals);
  if (text.size() <= places) text = std::string(places + 1 - text.size(), '0') + text;
  return text.substr(0, text.size() - places) + "." + text.substr(text.size() - places);
}

std::string Date(std::uint64_t index) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", 1950 + static_cast<int>(index % 70), 1 + static_cast<int>(index % 12),
                1 + static_cast<int>(index % 28));
  return text;
}

std::string FolderTableName(int number) { return "T" + std::to_string(number); }

testing::ParadoxTableFixture FolderTable(int number) {
  testing::ParadoxTableFixture table;
  table.file_name = FolderTableName(number) + ".DB";
  table.fields = {{"Id", 'I'}, {"Parent", 'I'}, {"Name", 'A', 30}, {"Sold", 'D'}, {"Total", '$'}};
  while (table.fields.size() < kFolderTableFields) {
    table.fields.push_back({"Extra" + std::to_string(table.fields.size()), 'A', 20});
  }
  table.key_fields = 1;
  table.indexes = {{"", {"Name"}}, {"BySold", {"Sold", "Name"}, true}};
  table.checks = {{"Name", true}, {"Total", false, "0", "100000", "1"}};
  if (number > 0) {
    table.constraints = {{"Up" + std::to_string(number), {"Parent"}, FolderTableName(number - 1) + ".DB", {1}}};
  }
  return table;
}

}  // namespace orvinel::bench
