#include "app/ending_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "common/text_file.h"
#include "tests/support/temp_directory.h"

namespace orvinel::testing {
namespace {

// A signal that ends the program while an output is half written leaves the earlier file and no
// temporary file; a signal the program was started with ignored stays ignored, and the run goes on.
TEST(EndingSignals, RemoveTheTemporaryFilesUnlessIgnored) {
  struct Case {
    int signal_number;
    bool ignored_at_start;
  };
  for (const Case& test : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, false},
                           Case{SIGPIPE, false}, Case{SIGUSR1, false}, Case{SIGHUP, true}}) {
    SCOPED_TRACE(::testing::Message() << "signal " << test.signal_number << (test.ignored_at_start ? " ignored" : ""));
    const TempDirectory directory;
    const auto path = directory.Path() / "out.txt";
    WriteTextFile(path, {"old"});
    const std::string written(3 << 20, 'x');  // past the write buffer: bytes reach the temporary file
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (test.ignored_at_start) std::signal(test.signal_number, SIG_IGN);
      app::RemoveTempFilesOnEndingSignals();
      OutputFile file(path);
      file.Write(written);
      ::kill(::getpid(), test.signal_number);
      file.Commit();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (test.ignored_at_start) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(ReadFileText(path), written);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == test.signal_number);
      EXPECT_EQ(ReadFileText(path), "old\r\n");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.Path()), {}), 1);
  }
}

}  // namespace
}  // namespace orvinel::testing
