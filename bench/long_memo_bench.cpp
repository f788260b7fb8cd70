// Peak memory of the data script for one table whose memo and blob are far longer than the rest:
// a FoxPro table and a Paradox table, each with one record holding a memo and a blob of the size
// asked for, written to the SQLite, PostgreSQL, MariaDB and Firebird data scripts, each by a child
// process so that its peak resident memory is its own. Memory must not grow with the value: the
// peak stays that of a small table.
//   build/bench/orvinel_bench_long_memo [megabytes]      (default 1024)
//   ORVINEL_BENCH_DIR=<folder> puts the files there (and keeps them) instead of a temporary folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "common/notices.h"
#include "common/tables_list.h"
#include "engine/database_snapshot.h"
#include "engine/session.h"
#include "sqlgen/data_script.h"
#include "sqlgen/process_sql_tables.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"

namespace {

using namespace orvinel;
using bench::Run;
using bench::RunChild;

// Child mode: the data script of one table for one server section.
int Write(const std::string& target, const std::filesystem::path& table, const std::filesystem::path& output) {
  try {
    bench::StandardErrorNotices notices;
    engine::Session session(table.parent_path() / "no-aliases.conf");
    sqlgen::SqlMaps maps;
    sqlgen::SqlContext context{std::filesystem::path(ORVINEL_SOURCE_DIR) / "SQL Maps.txt", notices, maps};
    TablesList tables;
    tables.items = {table.filename().string()};
    const std::string folder = table.parent_path().string() + "/";
    const engine::DatabaseSnapshot snapshot =
        engine::ReadDatabaseSnapshot(session, folder, tables.SelectedTables(), sqlgen::kDataReading);
    const auto opened = session.OpenDatabase(folder);
    const auto open_records = [&](const engine::TableSnapshot& entry) {
      return engine::OpenRecordReader(*opened, entry.name, engine::ttDefault);
    };
    sqlgen::WriteDataScript(snapshot, open_records, target, context, output);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

// One record: an ID, a memo of typed lines (quotes, line breaks, letters of code page 1252) and a
// blob of every byte value, each of about `bytes`.
void WriteTable(const std::filesystem::path& table, const std::filesystem::path& memo_file, std::size_t bytes) {
  testing::DbfTable layout;
  layout.version = 0xF5;
  layout.language_driver = 0x03;
  layout.fields = {{"ID", 'N', 10}, {"NOTES", 'M', 10}, {"PICTURE", 'G', 10}};
  testing::MemoWriter memo(testing::MemoFormat::foxpro, 64, memo_file);
  std::string value;
  value.reserve(bytes);
  const std::string line = "Order shipped to O'Hara, D\xFCsseldorf; paid in full.\r\n";
  while (value.size() + line.size() <= bytes) value += line;
  const std::uint32_t notes = memo.Add(value);
  value.clear();
  for (std::size_t at = 0; at < bytes; ++at) value += static_cast<char>(at * 7 % 256);
  const std::uint32_t picture = memo.Add(value, 2);
  value = std::string();
  testing::WriteDbfFile(table, layout, 1, [&](std::uint64_t, testing::DbfRecord& record) {
    record.values = {testing::RightAligned("1", 10), testing::MemoPointer(notes, 10), testing::MemoPointer(picture, 10)};
  });
}

// The same record in a Paradox table: the memo in code page 1252 and the blob, each in blocks of
// its own in the .MB.
void WriteParadoxTable(const std::filesystem::path& directory, std::size_t bytes) {
  testing::ParadoxTableFixture table;
  table.file_name = "LONG.DB";
  table.fields = {{"ID", 'I'}, {"NOTES", 'M', 10}, {"PICTURE", 'B', 10}};
  table.rows = {{"1", "", ""}};
  const std::string line = "Order shipped to O'Hara, D\xFCsseldorf; paid in full.\r\n";
  const std::uint64_t notes_length = bytes / line.size() * line.size();
  const auto notes = [&](std::uint64_t offset, std::string& piece) {
    // Pieces of whole lines: the offset is always at a line's start.
    while (piece.size() + line.size() <= testing::kLongBlobPiece && offset + piece.size() < notes_length) piece += line;
  };
  const auto picture = [&](std::uint64_t offset, std::string& piece) {
    const std::uint64_t end = std::min<std::uint64_t>(bytes, offset + testing::kLongBlobPiece);
    for (std::uint64_t at = offset; at < end; ++at) piece += static_cast<char>(at * 7 % 256);
  };
  testing::WriteParadoxTableWithLongBlobs(directory, table,
                                          {{"NOTES", {notes_length, notes}}, {"PICTURE", {bytes, picture}}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3], argv[4]);
  const double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : 1024;
  const auto bytes = static_cast<std::size_t>(megabytes * 1024 * 1024);

  const bench::BenchDirectory bench_directory;
  const std::filesystem::path& directory = bench_directory.Path();
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  WriteTable(directory / "LONG.DBF", directory / "LONG.FPT", bytes);
  WriteParadoxTable(directory, bytes);
  std::printf("one record with a memo and a blob of %.1f MB each\n", megabytes);
  for (const char* table_file : {"LONG.DBF", "LONG.DB"}) {
    const auto table = directory / table_file;
    const auto blob_file = directory / (table_file == std::string("LONG.DBF") ? "LONG.FPT" : "LONG.MB");
    std::printf("%s (%.1f MB of %s)\n", table_file, static_cast<double>(std::filesystem::file_size(blob_file)) / 1048576,
                blob_file.filename().c_str());
    for (const char* target : {"SQLite", "PostgreSQL", "MariaDB/MySQL", "Firebird"}) {
      std::string file_name = std::string(target) + ".sql";
      std::replace(file_name.begin(), file_name.end(), '/', '_');
      const auto output = directory / file_name;
      const Run run = RunChild({self, "write", target, table.string(), output.string()});
      std::printf("  %-12s %8.3f s wall  peak RSS %7.1f MB  script %8.1f MB%s\n", target, run.seconds,
                  run.PeakMegabytes(),
                  run.ok ? static_cast<double>(std::filesystem::file_size(output)) / 1048576 : 0.0,
                  run.ok ? "" : "  FAILED");
      std::filesystem::remove(output);
    }
  }
  return 0;
}
