// Writing the PostgreSQL data script of a DBF with numbers, text, dates and a memo per record,
// against the DBF-to-PostgreSQL converter pgdbf on the same file, and against itself recording the
// values' digests for the verification script (what that costs); then loading both scripts with
// psql into a private server (scripts/servers.sh), and running our verification script there. Each program runs as a child process so that
// its peak resident memory is its own; the programs take turns, the best of three runs (of one
// load each from 200 MB on, where a load takes minutes).
//   build/bench/orvinel_bench_data_script [megabytes]      (default 10; about 1000 for 1 GB)
//   ORVINEL_BENCH_DIR=<folder> puts the files there (and keeps them) instead of a temporary folder.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/notices.h"
#include "common/tables_list.h"
#include "engine/database_snapshot.h"
#include "engine/session.h"
#include "sqlgen/data_script.h"
#include "sqlgen/process_sql_tables.h"
#include "sqlgen/verify_script.h"
#include "tests/support/dbase_writer.h"

namespace {

using namespace orvinel;
using bench::BestRuns;
using bench::Date;
using bench::Digits;
using bench::Run;
using bench::RunChild;

std::filesystem::path MapFile() { return std::filesystem::path(ORVINEL_SOURCE_DIR) / "SQL Maps.txt"; }

// Child mode: the table script (`what` = "table") or the data script of one table of a folder
// ("data"), or that and the verification script beside it, with ".verify.sql" ("figures").
int Write(const std::string& what, const std::filesystem::path& table, const std::filesystem::path& output) {
  try {
    bench::StandardErrorNotices notices;
    engine::Session session(table.parent_path() / "no-aliases.conf");
    sqlgen::SqlMaps maps;
    sqlgen::SqlContext context{MapFile(), notices, maps};
    TablesList tables;
    tables.items = {table.filename().string()};
    const std::string folder = table.parent_path().string() + "/";
    if (what == "table") {
      LineList lines;
      const engine::DatabaseSnapshot snapshot =
          engine::ReadDatabaseSnapshot(session, folder, tables.SelectedTables(), sqlgen::kScriptReading);
      sqlgen::ProcessSqlTables(snapshot, "PostgreSQL", lines, context);
      std::ofstream out(output, std::ios::binary);
      for (const auto& line : lines) out << line << "\r\n";
    } else {
      const engine::DatabaseSnapshot snapshot =
          engine::ReadDatabaseSnapshot(session, folder, tables.SelectedTables(), sqlgen::kDataReading);
      const auto opened = session.OpenDatabase(folder);
      const auto open_records = [&](const engine::TableSnapshot& entry) {
        return engine::OpenRecordReader(*opened, entry.name, engine::ttDefault);
      };
      const bool figures = what == "figures";
      const sqlgen::DataScriptCounts counts =
          sqlgen::WriteDataScript(snapshot, open_records, "PostgreSQL", context, output, {}, {}, figures);
      if (figures) {
        std::ofstream out(std::filesystem::path(output).replace_extension(".verify.sql"), std::ios::binary);
        for (const auto& line : sqlgen::VerifyScript(counts.summary, "PostgreSQL", MapFile())) out << line << "\r\n";
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

const char* const kNames[] = {"Anderson", "Baptiste", "Chen", "Dubois", "O'Hara", "Fernandez", "Gallagher", "Horvath"};
const char* const kCities[] = {"Amsterdam", "Boston", "Cork", "Dresden", "Eindhoven", "Florence", "Graz", "Helsinki"};

// About 100 bytes of record and 100 bytes of memo per row.
void WriteTable(const std::filesystem::path& table, const std::filesystem::path& memo_file, std::uint64_t records) {
  testing::DbfTable layout;
  layout.version = 0xF5;
  layout.language_driver = 0x57;
  layout.fields = {{"ID", 'N', 10},      {"NAME", 'C', 30}, {"CITY", 'C', 20}, {"AMOUNT", 'N', 12, 2},
                   {"RATE", 'N', 10, 4}, {"BORN", 'D', 8},  {"SINCE", 'D', 8}, {"NOTES", 'M', 10}};
  testing::MemoWriter memo(testing::MemoFormat::foxpro, 64, memo_file);
  testing::WriteDbfFile(table, layout, records, [&](std::uint64_t index, testing::DbfRecord& record) {
    const std::string text = "Order " + std::to_string(index) + " for " + kNames[index % 8] + " shipped to " +
                             kCities[index % 8] + ".\r\nPaid in full; see file C:\\orders\\" + std::to_string(index);
    record.values = {testing::RightAligned(std::to_string(index + 1), 10),
                     std::string(kNames[index % 8]) + ", " + kNames[(index / 8) % 8] + " " + std::to_string(index % 1000),
                     kCities[(index / 3) % 8],
                     testing::RightAligned(Digits(index * 7919 % 100000000, 2), 12),
                     testing::RightAligned(Digits(index * 104729 % 10000000, 4), 10),
                     Date(index),
                     Date(index * 31),
                     testing::MemoPointer(memo.Add(text), 10)};
  });
}

void Print(const char* label, const Run& run) {
  std::printf("  %-34s %8.3f s wall %8.3f s CPU   peak RSS %7.1f MB%s\n", label, run.seconds, run.cpu_seconds,
              static_cast<double>(run.peak_kilobytes) / 1024, run.ok ? "" : "  FAILED");
}

std::string Setting(const std::filesystem::path& env_file, const std::string& name) {
  std::ifstream in(env_file);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3], argv[4]);
  const double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : 10;
  const auto records = static_cast<std::uint64_t>(megabytes * 1e6 / 200);

  const bench::BenchDirectory bench_directory;
  const std::filesystem::path& directory = bench_directory.Path();
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const auto table = directory / "bench.dbf";
  const auto memo = directory / "bench.fpt";
  WriteTable(table, memo, records);
  std::printf("%llu records: %.1f MB of .dbf and %.1f MB of .fpt\n", static_cast<unsigned long long>(records),
              static_cast<double>(std::filesystem::file_size(table)) / 1e6,
              static_cast<double>(std::filesystem::file_size(memo)) / 1e6);

  const auto ours_table = directory / "ours_table.sql";
  const auto ours_data = directory / "ours_data.sql";
  const auto theirs = directory / "pgdbf.sql";
  RunChild({"cat", table.string(), memo.string()});  // into the page cache
  std::printf("Writing the script:\n");
  const auto with_figures = directory / "figures_data.sql";
  RunChild({self, "write", "table", table.string(), ours_table.string()});
  const std::vector<Run> writes = BestRuns({{self, "write", "data", table.string(), ours_data.string()},
                                           {"bash", "-c", "exec pgdbf -m \"$1\" \"$2\" > \"$3\"", "pgdbf", memo.string(),
                                            table.string(), theirs.string()},
                                           {self, "write", "figures", table.string(), with_figures.string()}});
  const Run& ours = writes[0];
  const Run& pgdbf = writes[1];
  const Run& figures = writes[2];
  Print("data script (PostgreSQL COPY)", ours);
  Print("the same with the digests", figures);
  std::printf("  recording the figures: %.1f %% of the wall time, %.1f %% of the CPU time (goal <= 10 %%)\n",
              100 * (figures.seconds - ours.seconds) / ours.seconds,
              100 * (figures.cpu_seconds - ours.cpu_seconds) / ours.cpu_seconds);
  Print("pgdbf", pgdbf);
  if (!pgdbf.ok) {
    std::printf("pgdbf did not run (install it: scripts/install-deps.sh)\n");
    return 0;
  }
  std::printf("  ratio ours/pgdbf: %.2f wall, %.2f CPU (goal <= 0.5); peak RSS goal < 50 MB\n",
              ours.seconds / pgdbf.seconds, ours.cpu_seconds / pgdbf.cpu_seconds);

  const auto servers = directory / "servers";
  RunChild({"bash", std::string(ORVINEL_SOURCE_DIR) + "/scripts/servers.sh", "start", servers.string()});
  const std::string socket = Setting(servers / "servers.env", "ORVINEL_PG_SOCKET_DIR");
  if (socket.empty()) {
    std::printf("No PostgreSQL server could be started: loading not measured.\n");
    return 0;
  }
  const auto psql = [&](const std::string& database, const std::vector<std::string>& more) {
    std::vector<std::string> command = {"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", socket, "-U", "postgres",
                                        "-d", database};
    command.insert(command.end(), more.begin(), more.end());
    return command;
  };
  const auto fresh = [&](const std::string& database) {
    RunChild(psql("postgres", {"-c", "DROP DATABASE IF EXISTS " + database, "-c", "CREATE DATABASE " + database}));
  };
  std::printf("Loading with psql:\n");
  Run load_ours;
  Run load_theirs;
  const int load_rounds = megabytes >= 200 ? 1 : 3;
  for (int round = 0; round < load_rounds; ++round) {
    fresh("bench_ours");
    RunChild(psql("bench_ours", {"-f", ours_table.string()}));
    const Run run = RunChild(psql("bench_ours", {"-f", ours_data.string()}));
    fresh("bench_pgdbf");
    const Run theirs_run = RunChild(psql("bench_pgdbf", {"-f", theirs.string()}));
    if (round == 0 || run.seconds < load_ours.seconds) load_ours = run;
    if (round == 0 || theirs_run.seconds < load_theirs.seconds) load_theirs = theirs_run;
  }
  Print("psql, our data script", load_ours);
  Print("psql, pgdbf's script", load_theirs);
  std::printf("  ratio ours/pgdbf: %.2f wall (goal <= 1.2)\n", load_ours.seconds / load_theirs.seconds);
  const auto count = [&](const std::string& database, const std::string& relation) {
    RunChild(psql(database, {"-A", "-t", "-c", "SELECT count(*) FROM " + relation}), (directory / "count").string());
    std::ifstream in(directory / "count");
    std::string text;
    std::getline(in, text);
    return text;
  };
  std::printf("  rows loaded: ours %s, pgdbf %s\n", count("bench_ours", "\"bench\"").c_str(),
              count("bench_pgdbf", "bench").c_str());
  const auto verify_script = std::filesystem::path(with_figures).replace_extension(".verify.sql");
  const auto verified_lines = directory / "verified";
  const Run verify = RunChild(psql("bench_ours", {"-t", "-A", "-f", verify_script.string()}), verified_lines.string());
  Print("psql, our verification script", verify);
  std::ifstream verified(verified_lines);
  for (std::string line; std::getline(verified, line);) {
    if (!line.empty()) std::printf("    %s\n", line.c_str());
  }
  std::printf("  ratio verification/load: %.2f wall (goal <= 0.5)\n", verify.seconds / load_ours.seconds);
  RunChild({"bash", std::string(ORVINEL_SOURCE_DIR) + "/scripts/servers.sh", "stop", servers.string()});
  return 0;
}
