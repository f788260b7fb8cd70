// Peak memory of the data script for one table whose memo and blob are far longer than the rest:
// a FoxPro, a Paradox and an Access table, each with one record holding a memo and a blob of the
// size asked for (Access: at most 256 MB), written to the SQLite, PostgreSQL, MariaDB and Firebird
// data scripts, each by a child process so that its peak resident memory is its own. Memory must
// not grow with the value: the peak stays that of a small table.
//   build/bench/orvinel_bench_long_memo [megabytes]      (default 1024)
//   ORVINEL_BENCH_DIR=<folder> puts the files there (and keeps them) instead of a temporary folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "common/notices.h"
#include "common/tables_list.h"
#include "engine/database_snapshot.h"
#include "engine/session.h"
#include "sqlgen/data_script.h"
#include "sqlgen/process_sql_tables.h"
#include "tests/support/access_writer.h"
#include "tests/support/dbase_writer.h"
#include "tests/support/paradox_writer.h"

namespace {

using namespace orvinel;
using bench::Run;
using bench::RunChild;

// Child mode: the data script of one table of `database` (a folder, or an Access file) for one
// server section.
int Write(const std::string& target, const std::filesystem::path& database, const std::string& table_name,
          const std::filesystem::path& output) {
  try {
    bench::StandardErrorNotices notices;
    const std::filesystem::path folder_path = std::filesystem::is_directory(database) ? database : database.parent_path();
    engine::Session session(folder_path / "no-aliases.conf");
    sqlgen::SqlMaps maps;
    sqlgen::SqlContext context{std::filesystem::path(ORVINEL_SOURCE_DIR) / "SQL Maps.txt", notices, maps};
    TablesList tables;
    tables.items = {table_name};
    const std::string name = std::filesystem::is_directory(database) ? database.string() + "/" : database.string();
    const engine::DatabaseSnapshot snapshot =
        engine::ReadDatabaseSnapshot(session, name, tables.SelectedTables(), sqlgen::kDataReading);
    const auto opened = session.OpenDatabase(name);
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

// The same record in an Access (Jet 4) database, its memo as UTF-16 text and its OLE value on
// chains of long-value pages. The fixture writer holds the file in memory: at most kAccessBytes.
constexpr std::size_t kAccessBytes = std::size_t{256} << 20;

void WriteAccessTable(const std::filesystem::path& file, std::size_t bytes) {
  test::AccessTableFixture table;
  table.name = "Long";
  table.columns = {{"ID", test::AccessType::long_integer}, {"NOTES", test::AccessType::memo},
                   {"PICTURE", test::AccessType::ole}};
  const std::string line = "Order shipped to O'Hara, Dusseldorf; paid in full.\r\n";
  std::string notes;
  notes.reserve(bytes / 2);
  while (notes.size() + line.size() <= bytes / 2) notes += line;
  std::string picture(bytes, '\0');
  for (std::size_t at = 0; at < bytes; ++at) picture[at] = static_cast<char>(at * 7 % 256);
  table.rows = {{test::AccessLittleEndian(1, 4), test::AccessText(notes), std::move(picture)}};
  notes = std::string();
  const std::vector<std::uint8_t> image = test::AccessDatabase(1, {table});
  table.rows.clear();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3], argv[4], argv[5]);
  const double megabytes = argc > 1 ? std::strtod(argv[1], nullptr) : 1024;
  const auto bytes = static_cast<std::size_t>(megabytes * 1024 * 1024);

  const bench::BenchDirectory bench_directory;
  const std::filesystem::path& directory = bench_directory.Path();
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  WriteTable(directory / "LONG.DBF", directory / "LONG.FPT", bytes);
  WriteParadoxTable(directory, bytes);
  const std::size_t access_bytes = std::min(bytes, kAccessBytes);
  WriteAccessTable(directory / "long.mdb", access_bytes);
  struct Source {
    std::string label;
    std::filesystem::path database;
    std::string table;
    std::filesystem::path long_values;  // the file that holds them
  };
  const Source sources[] = {
      {"FoxPro", directory, "LONG.DBF", directory / "LONG.FPT"},
      {"Paradox", directory, "LONG.DB", directory / "LONG.MB"},
      {"Access", directory / "long.mdb", "Long", directory / "long.mdb"},
  };
  std::printf("one record with a memo and a blob of %.1f MB each (Access: %.1f MB)\n", megabytes,
              static_cast<double>(access_bytes) / 1048576);
  for (const Source& source : sources) {
    std::printf("%s %s (%.1f MB of %s)\n", source.label.c_str(), source.table.c_str(),
                static_cast<double>(std::filesystem::file_size(source.long_values)) / 1048576,
                source.long_values.filename().c_str());
    for (const char* target : {"SQLite", "PostgreSQL", "MariaDB/MySQL", "Firebird"}) {
      std::string file_name = std::string(target) + ".sql";
      std::replace(file_name.begin(), file_name.end(), '/', '_');
      const auto output = directory / file_name;
      const Run run = RunChild({self, "write", target, source.database.string(), source.table, output.string()});
      std::printf("  %-12s %8.3f s wall  peak RSS %7.1f MB  script %8.1f MB%s\n", target, run.seconds,
                  run.PeakMegabytes(),
                  run.ok ? static_cast<double>(std::filesystem::file_size(output)) / 1048576 : 0.0,
                  run.ok ? "" : "  FAILED");
      std::filesystem::remove(output);
    }
  }
  return 0;
}
