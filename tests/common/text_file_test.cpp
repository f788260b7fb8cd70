#include "common/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_directory.h"

namespace orvinel {
namespace {

using testing::ReadFileText;
using testing::TempDirectory;

std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  return names;
}

// Expects EFileError whose message names the path.
template <typename Action>
void ExpectFileError(Action action, const std::filesystem::path& path) {
  try {
    action();
    ADD_FAILURE() << "no error for " << path;
  } catch (const EFileError& error) {
    EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
  }
}

// Lowers the largest file size this process may write, so that a write fails part way with EFBIG
// (even for root, who passes every permission check).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit lowered = m_previous;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_previous_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_previous{};
  void (*m_previous_handler)(int) = nullptr;
};

TEST(TextFile, WritesCrLfLinesWithoutByteOrderMark) {
  const TempDirectory directory;
  const auto path = directory.Path() / "out.txt";
  WriteTextFile(path, {"Name", "Straße", "", "end"});
  EXPECT_EQ(ReadFileText(path), "Name\r\nStraße\r\n\r\nend\r\n");
  WriteTextFile(path, {});
  EXPECT_EQ(ReadFileText(path), "");
}

TEST(TextFile, ReplacesAnExistingFileAndKeepsItsMode) {
  const TempDirectory directory;
  const auto path = directory.Path() / "out.txt";
  WriteTextFile(path, {"old", "text", "longer than the new one"});
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  WriteTextFile(path, {"new"});
  EXPECT_EQ(ReadFileText(path), "new\r\n");
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

TEST(TextFile, RelativeNameIsTakenFromTheCurrentDirectory) {
  const TempDirectory directory;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(directory.Path());
  WriteTextFile("doc.txt", {"x"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(ReadFileText(directory.Path() / "doc.txt"), "x\r\n");
}

TEST(TextFile, NamesUpToTheLongestAFileSystemTakesWork) {
  // The file written first beside the target carries extra characters; it must still fit.
  const TempDirectory directory;
  std::string accented;
  for (int i = 0; i < 126; ++i) accented += "é";  // 252 bytes in two-byte characters
  const std::vector<std::string> names = {std::string(250, 'n'), std::string(251, 'n') + ".txt", accented + "abc"};
  for (const auto& name : names) {
    SCOPED_TRACE(name.size());
    for (int round = 0; round < 2; ++round) WriteTextFile(directory.Path() / name, {"x", std::to_string(round)});
    EXPECT_EQ(ReadFileText(directory.Path() / name), "x\r\n1\r\n");
  }
  auto entries = DirectoryEntries(directory.Path());
  std::sort(entries.begin(), entries.end());
  auto expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);  // no file left over beside them
}

TEST(TextFile, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const TempDirectory directory;
  const auto path = directory.Path() / "out.txt";
  WriteTextFile(path, {"old"});
  const LineList long_text(200, std::string(100, 'x'));
  {
    const FileSizeLimit limit(4096);
    ExpectFileError([&] { WriteTextFile(path, long_text); }, path);
  }
  EXPECT_EQ(ReadFileText(path), "old\r\n");
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
}

TEST(TextFile, PathThroughLinksWritesTheirTargetAndKeepsTheLinks) {
  const TempDirectory directory;
  const auto real_folder = directory.Path() / "real";
  std::filesystem::create_directory(real_folder);
  const auto target = real_folder / "doc.txt";
  WriteTextFile(target, {"old"});
  std::filesystem::create_symlink("real/doc.txt", directory.Path() / "relative");
  std::filesystem::create_symlink(directory.Path() / "relative", directory.Path() / "chain");
  std::filesystem::create_symlink("real/new.txt", directory.Path() / "dangling");

  WriteTextFile(directory.Path() / "chain", {"new"});
  EXPECT_TRUE(std::filesystem::is_symlink(directory.Path() / "chain"));
  EXPECT_TRUE(std::filesystem::is_symlink(directory.Path() / "relative"));
  EXPECT_EQ(ReadFileText(target), "new\r\n");

  WriteTextFile(directory.Path() / "dangling", {"made"});
  EXPECT_TRUE(std::filesystem::is_symlink(directory.Path() / "dangling"));
  EXPECT_EQ(ReadFileText(real_folder / "new.txt"), "made\r\n");
  EXPECT_EQ(DirectoryEntries(real_folder).size(), 2u);  // no temporary file left in either folder
  EXPECT_EQ(DirectoryEntries(directory.Path()).size(), 4u);

  std::filesystem::create_symlink("loop", directory.Path() / "loop");
  ExpectFileError([&] { WriteTextFile(directory.Path() / "loop", {"x"}); }, directory.Path() / "loop");
}

extern "C" void RemoveTempFilesAndEnd(int signal_number) {
  RemovePendingTempFiles();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A program ended by a signal while a file is half written leaves the old file and no temporary
// file when its handler removes the pending ones.
TEST(TextFile, SignalHandlerRemovesTheTemporaryFile) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    const TempDirectory directory;
    const auto path = directory.Path() / "out.txt";
    WriteTextFile(path, {"old"});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(signal_number, RemoveTempFilesAndEnd);
      OutputFile file(path);
      file.Write(std::string(3 << 20, 'x'));  // past the buffer: bytes reach the temporary file
      ::kill(::getpid(), signal_number);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
    EXPECT_EQ(ReadFileText(path), "old\r\n");
    EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"out.txt"});
  }
}

TEST(TextFile, TargetThatIsADirectoryIsAnErrorAndLeavesNothingBehind) {
  const TempDirectory directory;
  const auto path = directory.Path() / "taken";
  std::filesystem::create_directory(path);
  ExpectFileError([&] { WriteTextFile(path, {"text"}); }, path);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(DirectoryEntries(directory.Path()), std::vector<std::string>{"taken"});
}

TEST(TextFile, UnwritableDirectoryIsAnErrorNamingThePath) {
  const TempDirectory directory;
  const auto missing = directory.Path() / "no such folder" / "out.txt";
  ExpectFileError([&] { WriteTextFile(missing, {"text"}); }, missing);
  if (::geteuid() != 0) {  // permission bits do not stop root
    const auto locked = directory.Path() / "locked";
    std::filesystem::create_directory(locked);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    ExpectFileError([&] { WriteTextFile(locked / "out.txt", {"text"}); }, locked / "out.txt");
    EXPECT_TRUE(std::filesystem::is_empty(locked));
  }
}

TEST(TextFile, ReadsEveryKindOfLineEnd) {
  const TempDirectory directory;
  const auto path = directory.Path() / "in.txt";
  testing::WriteFileBytes(path, {'a', '\r', '\n', 'b', '\n', 'c', '\r', 'd', '\r', '\n', '\r', '\n', 'e'});
  EXPECT_EQ(ReadTextFile(path), (LineList{"a", "b", "c", "d", "", "e"}));
  ExpectFileError([&] { ReadTextFile(directory.Path() / "missing.txt"); }, directory.Path() / "missing.txt");
}

}  // namespace
}  // namespace orvinel
