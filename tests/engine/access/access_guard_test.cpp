#include "engine/access/access_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/access/access_table.h"
#include "engine/dbi_errors.h"
#include "tests/support/access_writer.h"
#include "tests/support/temp_directory.h"

// The child process that reads an Access file's structure: a crash, a hang or running out of memory
// there becomes an error naming the file; anything else is left to the caller. And the library's
// messages, which never reach the program's standard output or error, nor take another thread's.
namespace orvinel::testing {
namespace {

using namespace std::chrono_literals;
using engine::access::ProbedFiles;
using engine::access::RunIsolated;

TEST(AccessGuard, AProbeThatEndsLeavesTheWorkToTheCaller) {
  RunIsolated("sound.mdb", [] {}, 10s);
  RunIsolated("sound.mdb", [] { throw std::runtime_error("the caller meets this again"); }, 10s);
}

TEST(AccessGuard, ACrashOrAHangIsAnErrorNamingTheFile) {
  const struct {
    const char* what;
    void (*probe)();
    const char* message;
  } cases[] = {
      {"crash", [] { std::raise(SIGSEGV); }, "failed (signal 11)"},
      {"hang", [] { std::this_thread::sleep_for(1h); }, "did not end within"},
      // Past the budget, as a bad_alloc (or, under a sanitizer's allocator, an abort).
      {"memory", [] { std::vector<char>(std::size_t{8} << 30, 'x'); }, "the file is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      RunIsolated("damaged.mdb", c.probe, 1s);
      ADD_FAILURE() << "no error";
    } catch (const engine::EDBEngineError& error) {
      EXPECT_NE(std::string(error.what()).find("damaged.mdb"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(AccessGuard, AFileIsProbedAgainOnceItChanges) {
  TempDirectory folder;
  const auto file = folder.Path() / "shop.mdb";
  const auto other = folder.Path() / "other.mdb";
  WriteFileBytes(file, {1, 2, 3});
  ProbedFiles probed;
  EXPECT_FALSE(probed.Contains(file));
  probed.Add(file);
  EXPECT_TRUE(probed.Contains(file));
  EXPECT_FALSE(probed.Contains(other)) << "no such file";
  EXPECT_FALSE(ProbedFiles().Contains(file)) << "each keeper has its own files";

  WriteFileBytes(file, {1, 2, 3, 4});  // written again: new size and times
  EXPECT_FALSE(probed.Contains(file));
  probed.Add(file);
  WriteFileBytes(other, {1, 2, 3, 4});
  std::filesystem::rename(other, file);  // replaced by another file of the same size
  EXPECT_FALSE(probed.Contains(file));
}

// Sends the process's standard output and error to files while it lives.
class OutputToFiles {
 public:
  OutputToFiles(const std::filesystem::path& output, const std::filesystem::path& error)
      : m_saved_output(dup(STDOUT_FILENO)), m_saved_error(dup(STDERR_FILENO)) {
    std::fflush(nullptr);
    for (const auto& [file, descriptor] : {std::pair{output, STDOUT_FILENO}, std::pair{error, STDERR_FILENO}}) {
      const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
      dup2(opened, descriptor);
      close(opened);
    }
  }
  ~OutputToFiles() {
    std::fflush(nullptr);
    dup2(m_saved_output, STDOUT_FILENO);
    dup2(m_saved_error, STDERR_FILENO);
    close(m_saved_output);
    close(m_saved_error);
  }

 private:
  int m_saved_output;
  int m_saved_error;
};

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One thread prints while another reads an Access table's records and meets a definition the
// library complains about, as a window's data export does: every line of the first reaches its
// files, and none of the library's words do.
TEST(AccessGuard, AnotherThreadKeepsItsOutputWhileRecordsAreRead) {
  test::AccessTableFixture customers{"Customers", {{"ID", test::AccessType::long_integer}, {"Name", test::AccessType::text, 40}}, {}};
  for (int id = 1; id <= 200; ++id) {
    customers.rows.push_back({test::AccessLittleEndian(static_cast<std::uint64_t>(id), 4), test::AccessText("Customer")});
  }
  const test::AccessTableFixture broken{"Broken", {{"ID", test::AccessType::long_integer}}, {}};
  auto bytes = test::AccessDatabase(1, {customers, broken});
  bytes[5 * 4096] = 0x01;  // the second table's definition page, made a data page
  TempDirectory folder;
  const auto file = folder.Path() / "shop.mdb";
  WriteFileBytes(file, bytes);

  std::string printed;
  {
    const OutputToFiles to_files(folder.Path() / "output.txt", folder.Path() / "error.txt");
    std::atomic<bool> reading = true;
    std::atomic<bool> started = false;
    std::thread printer([&] {
      for (int line = 0; reading && line < 100'000; ++line) {
        const std::string text = "line " + std::to_string(line) + "\n";
        // Standard output straight through its descriptor, standard error through the C library's
        // stream, as the library itself prints.
        ASSERT_EQ(write(STDOUT_FILENO, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ASSERT_GE(std::fputs(text.c_str(), stderr), 0);
        printed += text;
        started = true;
      }
    });
    while (!started) std::this_thread::yield();
    for (int round = 0; round < 20; ++round) {
      const auto reader = engine::OpenAccessRecords(file, "Customers");
      engine::FieldValue value;
      while (reader->Next()) reader->ReadValue(1, value);
      EXPECT_THROW(engine::ReadAccessTable(file, "Broken"), engine::EDBEngineError);
    }
    reading = false;
    printer.join();
  }
  for (const char* name : {"output.txt", "error.txt"}) {
    const std::string kept = FileText(folder.Path() / name);
    EXPECT_TRUE(kept == printed) << name << " holds " << kept.size() << " of the " << printed.size() << " bytes printed";
  }
}

}  // namespace
}  // namespace orvinel::testing
