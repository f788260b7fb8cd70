#include "common/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text_file.h"
#include "tests/support/temp_directory.h"

namespace orvinel {
namespace {

using testing::FolderEntries;
using testing::ReadFileText;
using testing::TempDirectory;

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 4242;  // a user neither running the program nor owning a folder

// The error WriteTextFile raises, or empty when it writes.
std::string WriteError(const std::filesystem::path& path, const LineList& lines) {
  try {
    WriteTextFile(path, lines);
    return {};
  } catch (const EFileError& error) {
    return error.what();
  }
}

// Sockets and block devices are not files one writes text into: refused by name, left as they are.
TEST(OutputFile, OtherSpecialFilesAreRefusedByName) {
  const TempDirectory directory;
  const auto socket_path = directory.Path() / "socket";
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::vector<std::filesystem::path> refused = {socket_path};
  const auto block_device = directory.Path() / "block";
  if (::mknod(block_device.c_str(), S_IFBLK | 0600, ::makedev(7, 200)) == 0) refused.push_back(block_device);
  for (const auto& path : refused) {
    SCOPED_TRACE(path.filename().string());
    const auto kind = std::filesystem::symlink_status(path).type();
    const std::string error = WriteError(path, {"text"});
    EXPECT_EQ(error.rfind("Cannot write " + path.string() + ": it is a ", 0), 0u) << error;
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), kind);
  }
  ::close(socket_fd);
  EXPECT_EQ(FolderEntries(directory.Path()).size(), refused.size());
}

// /dev/stdout leads through a link of /proc to the pipe or terminal itself, which has no path:
// it is written into like any FIFO.
TEST(OutputFile, StandardOutputIsWrittenIntoThroughItsLinks) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(pipe_ends[1], STDOUT_FILENO);
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    ::_exit(WriteError("/dev/stdout", {"through stdout"}).empty() ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string read_back;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    read_back.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_back, "through stdout\r\n");
}

// In a sticky folder that all may write to, a link is followed only when it belongs to the user
// writing or to the folder's owner (the kernel's rule for such folders); elsewhere always. A link
// planted by someone else is refused by name and its target stays as it was. Giving links to other
// users takes root; the cases run as a plain user too, in a child that drops to "nobody".
TEST(OutputFile, LinksInSharedStickyFoldersFollowTheKernelRule) {
  if (::geteuid() != 0) GTEST_SKIP() << "making links of other users needs root";
  struct Case {
    const char* name;
    uid_t writer;
    uid_t link_owner;
    bool sticky;
    bool followed;
  };
  const Case cases[] = {
      {"own link", 0, 0, true, true},
      {"link planted by nobody", 0, kNobody, true, false},
      {"nobody's own link", kNobody, kNobody, true, true},
      {"the folder owner's link", kNobody, 0, true, true},
      {"a stranger's link", kNobody, kStranger, true, false},
      {"a stranger's link in a private folder", 0, kStranger, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDirectory directory;
    const auto shared = directory.Path() / "shared";
    const auto targets = directory.Path() / "targets";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(targets);
    ASSERT_EQ(::chmod(directory.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.sticky ? 01777 : 0755), 0);
    ASSERT_EQ(::chmod(targets.c_str(), 0777), 0);  // the writer makes its new file here
    const auto target = targets / "secret";
    std::ofstream(target) << "secret";
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const auto link = shared / "out.txt";
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.writer != 0 && (::setgid(c.writer) != 0 || ::setuid(c.writer) != 0)) ::_exit(2);
      const std::string error = WriteError(link, {"new"});
      const bool named = error.find(link.string()) != std::string::npos;
      ::_exit(error.empty() ? 0 : named ? 1 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.followed ? 0 : 1);
    EXPECT_EQ(ReadFileText(target), c.followed ? "new\r\n" : "secret");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

// A replaced file keeps its owner, group and mode where the user writing may set them; making a
// file of another user takes root.
TEST(OutputFile, AReplacedFileKeepsItsOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
  const TempDirectory directory;
  const auto path = directory.Path() / "out.txt";
  WriteTextFile(path, {"old"});
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  WriteTextFile(path, {"new"});
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNobody);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFileText(path), "new\r\n");

  // A user who may not give the file to its owner still replaces it, keeping its mode.
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  ASSERT_EQ(::chmod(directory.Path().c_str(), 0777), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ::_exit(WriteError(path, {"by nobody"}).empty() ? 0 : 1);
  }
  int exit_status = 0;
  ASSERT_EQ(::waitpid(child, &exit_status, 0), child);
  EXPECT_TRUE(WIFEXITED(exit_status) && WEXITSTATUS(exit_status) == 0);
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(ReadFileText(path), "by nobody\r\n");
}

// A file that a run killed outright left beside its target (".<name>.orvinel-" and six letters) is
// removed by the next write of that target; one in use by another run (locked, or just made) and
// those of other targets stay.
TEST(OutputFile, LeftOverFilesOfAKilledRunAreRemovedByTheNextWrite) {
  const TempDirectory directory;
  const auto make = [&](const std::string& name, bool old) {
    std::ofstream(directory.Path() / name) << "half written";
    if (!old) return;
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (directory.Path() / name).c_str(), times, 0), 0);
  };
  make(".out.txt.orvinel-a1B2c3", true);
  make(".out.txt.orvinel-fresh1", false);
  make(".out.txt.orvinel-locked", true);
  make(".other.txt.orvinel-a1B2c3", true);
  make(".out.txt.orvinel-toolong", true);
  const int lock = ::open((directory.Path() / ".out.txt.orvinel-locked").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  WriteTextFile(directory.Path() / "out.txt", {"x"});
  ::close(lock);
  EXPECT_EQ(FolderEntries(directory.Path()),
            (std::vector<std::string>{".other.txt.orvinel-a1B2c3", ".out.txt.orvinel-fresh1", ".out.txt.orvinel-locked",
                                      ".out.txt.orvinel-toolong", "out.txt"}));
}

// No file of a set replaces its target before every one is complete: one that cannot be
// completed leaves all the targets as they were.
TEST(OutputSet, OneFileThatFailsLeavesEveryTarget) {
  const TempDirectory directory;
  const auto first = directory.Path() / "first.sql";
  const auto second = directory.Path() / "second.sql";
  WriteTextFile(first, {"old first"});
  WriteTextFile(second, {"old second"});
  {
    OutputSet outputs;
    outputs.Add(first).Write("new first");
    outputs.Add(second).Write("new second");
    outputs.Add("/dev/full").Write("bytes the device refuses");
    EXPECT_THROW(outputs.Commit(), EFileError);
  }
  EXPECT_EQ(ReadFileText(first), "old first\r\n");
  EXPECT_EQ(ReadFileText(second), "old second\r\n");
  EXPECT_EQ(FolderEntries(directory.Path()), (std::vector<std::string>{"first.sql", "second.sql"}));
  OutputSet outputs;
  outputs.Add(first).Write("new first");
  outputs.Add(second).Write("new second");
  outputs.Commit();
  EXPECT_EQ(ReadFileText(first), "new first");
  EXPECT_EQ(ReadFileText(second), "new second");
  EXPECT_EQ(FolderEntries(directory.Path()), (std::vector<std::string>{"first.sql", "second.sql"}));
}

}  // namespace
}  // namespace orvinel
