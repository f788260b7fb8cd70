#include "engine/access/access_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/dbi_errors.h"
#include "tests/support/temp_directory.h"

// The child process that reads an Access file's structure: a crash, a hang or running out of memory
// there becomes an error naming the file; anything else is left to the caller.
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

}  // namespace
}  // namespace orvinel::testing
