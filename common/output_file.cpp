#include "common/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "common/file_error.h"

namespace orvinel {
namespace {

constexpr std::size_t kWriteBufferBytes = 1 << 20;
constexpr std::size_t kDirectWriteBytes = 1 << 16;
constexpr char kStandInMark[] = ".orvinel-";
constexpr std::size_t kRandomLetters = 6;
// A stand-in younger than this may be one another run has just made and not yet locked.
constexpr std::time_t kStaleSeconds = 60;

[[noreturn]] void RaiseFileError(const std::string& action, const std::filesystem::path& path, int error) {
  throw EFileError("Cannot " + action + " file " + path.string() + ": " + std::strerror(error));
}

[[noreturn]] void RefuseOutput(const std::filesystem::path& path, const std::string& reason) {
  throw EFileError("Cannot write " + path.string() + ": " + reason);
}

void WriteAll(int fd, std::string_view text, const std::filesystem::path& path) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFileError("write", path, errno);
    }
    written += static_cast<std::size_t>(n);
  }
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

// The front of a stand-in's name: "." + the target's name + ".orvinel-", with the target's name
// cut (at a character boundary) so that the whole still fits the folder's name length, as a
// target of up to that length must work too.
std::string StandInPrefix(const std::filesystem::path& folder, const std::string& target_name) {
  const std::size_t added = 1 + std::strlen(kStandInMark) + kRandomLetters;
  long name_max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  const auto room = static_cast<std::size_t>(name_max) > added ? static_cast<std::size_t>(name_max) - added : 1;
  std::string kept = target_name;
  if (kept.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80) --cut;
    kept.resize(cut);
  }
  return "." + kept + kStandInMark;
}

std::string RandomLetters() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, kRandomLetters> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    static std::atomic<unsigned> counter{0};
    const auto seed =
        static_cast<unsigned>(::getpid()) * 2654435761u + counter++ + static_cast<unsigned>(std::time(nullptr));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string letters;
  for (const unsigned char byte : bytes) letters += kLetters[byte % (sizeof kLetters - 1)];
  return letters;
}

// Removes the stand-ins for `target_name` that runs killed outright left in `folder`. A live run
// holds a lock on its stand-in, so a stand-in that can be locked is left over.
void RemoveLeftOverStandIns(const std::filesystem::path& folder, const std::string& target_name) {
  const std::string prefix = StandInPrefix(folder, target_name);
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return;
  const int folder_fd = ::dirfd(directory);
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name(entry->d_name);
    if (name.size() != prefix.size() + kRandomLetters || name.substr(0, prefix.size()) != prefix) continue;
    const int fd = ::openat(folder_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                       opened.st_mtime + kStaleSeconds < std::time(nullptr) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && ::fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
      ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(directory);
}

// The kernel's rule for links in sticky folders that all may write to: such a link is followed
// only when it belongs to the user who follows it or to the folder's owner.
bool MayFollowLink(const std::filesystem::path& link, const struct stat& link_status) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return false;
  const bool shared_sticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared_sticky || link_status.st_uid == ::geteuid() || link_status.st_uid == folder.st_uid;
}

// The file a path names once its symbolic links are followed, so that writing replaces the link's
// target and keeps the link. A link that leads nowhere names the file it would create.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  constexpr int kMaxLinks = 40;  // the system's own limit on a path's links
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    if (!MayFollowLink(path, status)) {
      RefuseOutput(path,
                   "it is a symbolic link in a folder that all users may write to, and it belongs neither to you "
                   "nor to the folder's owner; Orvinel does not follow such a link.");
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) RaiseFileError("follow the link", path, error.value());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  RaiseFileError("follow the link", path, ELOOP);
}

// Stand-ins being written, for a signal handler to remove when a signal ends the program before
// they take their names. Fixed slots: the handler may touch nothing else.
struct TempFileSlot {
  enum State { kFree, kFilling, kHeld };
  std::atomic<int> state{kFree};
  char name[PATH_MAX]{};
};
std::array<TempFileSlot, 16> g_temp_files;

// The slot now holding the name, or -1 when all are taken (a later run then removes the file).
int RegisterTempFile(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < g_temp_files.size(); ++i) {
    TempFileSlot& slot = g_temp_files[i];
    int expected = TempFileSlot::kFree;
    if (slot.state.compare_exchange_strong(expected, TempFileSlot::kFilling)) {
      std::memcpy(slot.name, name.c_str(), name.size() + 1);
      slot.state.store(TempFileSlot::kHeld);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void ReleaseTempFile(int& slot) {
  if (slot >= 0) g_temp_files[static_cast<std::size_t>(slot)].state.store(TempFileSlot::kFree);
  slot = -1;
}

// Gives the open unnamed file `fd` the name `name`.
bool LinkUnnamedFile(int fd, const std::string& name) {
  const std::string proc_name = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc_name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  // Without /proc; AT_EMPTY_PATH needs a privilege most users lack, so it comes second.
  return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Exclusive locks on folders, taken in one order (device, then inode) so that two runs sharing
// folders cannot each wait for the other.
class FolderLocks {
 public:
  explicit FolderLocks(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::pair<std::pair<dev_t, ino_t>, int>> opened;
    for (const auto& folder : folders) {
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      struct stat status {};
      if (fd < 0) continue;  // a folder that cannot be read is written unlocked
      if (::fstat(fd, &status) != 0) {
        ::close(fd);
        continue;
      }
      opened.push_back({{status.st_dev, status.st_ino}, fd});
    }
    std::sort(opened.begin(), opened.end());
    for (std::size_t i = 0; i < opened.size(); ++i) {
      if (i > 0 && opened[i].first == opened[i - 1].first) {
        ::close(opened[i].second);
        continue;
      }
      while (::flock(opened[i].second, LOCK_EX) != 0 && errno == EINTR) {
      }
      m_fds.push_back(opened[i].second);
    }
  }
  ~FolderLocks() {
    for (const int fd : m_fds) ::close(fd);
  }
  FolderLocks(const FolderLocks&) = delete;
  FolderLocks& operator=(const FolderLocks&) = delete;

 private:
  std::vector<int> m_fds;
};

}  // namespace

void RemovePendingTempFiles() noexcept {
  for (auto& slot : g_temp_files) {
    if (slot.state.load() == TempFileSlot::kHeld) ::unlink(slot.name);
  }
}

OutputFile::OutputFile(const std::filesystem::path& path) : m_given_path(path) {
  if (path.empty() || !path.has_filename()) RaiseFileError("create", path, EISDIR);
  m_path = FollowLinks(path);
  m_folder = FolderOf(m_path);
  // Looked at through the links as the kernel follows them: the links of /proc (/dev/stdout)
  // lead to pipes and terminals that have no path of their own.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) RaiseFileError("create", path, errno);
    OpenTemporary();
    return;
  }
  if (S_ISREG(status.st_mode)) {
    OpenTemporary();
  } else if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
    m_kind = Kind::direct;
    do {
      m_fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) RaiseFileError("open", path, errno);
  } else if (S_ISDIR(status.st_mode)) {
    RefuseOutput(path, "it is a folder, not a file.");
  } else if (S_ISBLK(status.st_mode)) {
    RefuseOutput(path, "it is a block device; Orvinel writes regular files, character devices and FIFOs only.");
  } else {
    RefuseOutput(path,
                 "it is a socket or another special file; Orvinel writes regular files, character devices "
                 "and FIFOs only.");
  }
}

void OutputFile::OpenTemporary() {
  const std::string target_name = m_path.filename().string();
  RemoveLeftOverStandIns(m_folder, target_name);
  m_kind = Kind::unnamed;
  m_fd = ::open(m_folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (m_fd < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) RaiseFileError("create", m_given_path, errno);
    m_kind = Kind::named;
    const std::string prefix = (m_folder / StandInPrefix(m_folder, target_name)).string();
    do {
      m_staged_name = prefix + RandomLetters();
      m_fd = ::open(m_staged_name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (m_fd < 0 && errno == EEXIST);
    if (m_fd < 0) RaiseFileError("create", m_given_path, errno);
    m_temp_slot = RegisterTempFile(m_staged_name);
  }
  // Tells later runs that the file is in use once it has a name (see RemoveLeftOverStandIns).
  ::flock(m_fd, LOCK_EX | LOCK_NB);
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() noexcept {
  if (!m_staged_name.empty()) ::unlink(m_staged_name.c_str());
  ReleaseTempFile(m_temp_slot);
  m_staged_name.clear();
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void OutputFile::Write(std::string_view bytes) {
  if (m_fd < 0) RaiseFileError("write", m_given_path, EBADF);
  // A large piece goes straight to the file, after what waits: copying it would cost more than
  // the call saved.
  if (bytes.size() >= kDirectWriteBytes) {
    Flush();
    WriteAll(m_fd, bytes, m_given_path);
    return;
  }
  if (m_buffer.size() + bytes.size() > kWriteBufferBytes) Flush();
  m_buffer.append(bytes);
}

void OutputFile::Flush() {
  WriteAll(m_fd, m_buffer, m_given_path);
  m_buffer.clear();
}

void OutputFile::Prepare() {
  if (m_fd < 0) RaiseFileError("write", m_given_path, EBADF);
  Flush();
  if (m_kind == Kind::direct) return;
  // The replaced file keeps its owner, group and mode where this user may give them; owner first,
  // as a change of owner clears the set-user-ID bit.
  struct stat existing {};
  if (::stat(m_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // A user who may not give the file away may still keep its group; failing both, the file is
    // the user's own, as any file the user writes.
    if (::fchown(m_fd, existing.st_uid, existing.st_gid) != 0 &&
        ::fchown(m_fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
    }
    if (::fchmod(m_fd, existing.st_mode & 07777) != 0) RaiseFileError("write", m_given_path, errno);
  } else if (m_kind == Kind::named) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(m_fd, 0666 & ~mask) != 0) RaiseFileError("write", m_given_path, errno);
  }
  if (::fsync(m_fd) != 0) RaiseFileError("write", m_given_path, errno);
  if (m_kind == Kind::named) return;
  const std::string prefix = (m_folder / StandInPrefix(m_folder, m_path.filename().string())).string();
  for (;;) {
    m_staged_name = prefix + RandomLetters();
    // Registered first: a signal between the link and the rename must find the name.
    m_temp_slot = RegisterTempFile(m_staged_name);
    if (LinkUnnamedFile(m_fd, m_staged_name)) return;
    const int error = errno;
    ReleaseTempFile(m_temp_slot);
    m_staged_name.clear();
    if (error != EEXIST) RaiseFileError("write", m_given_path, error);
  }
}

void OutputFile::Publish() {
  if (m_kind != Kind::direct) {
    if (::rename(m_staged_name.c_str(), m_path.c_str()) != 0) RaiseFileError("write", m_given_path, errno);
    ReleaseTempFile(m_temp_slot);
    m_staged_name.clear();
  }
  const int error = ::close(m_fd) != 0 && m_kind == Kind::direct ? errno : 0;
  m_fd = -1;
  Discard();
  if (error != 0) RaiseFileError("write", m_given_path, error);
}

void OutputFile::Commit() {
  try {
    const FolderLocks lock(m_kind == Kind::direct ? std::vector<std::filesystem::path>{}
                                                  : std::vector<std::filesystem::path>{m_folder});
    Prepare();
    Publish();
  } catch (const EFileError&) {
    Discard();
    throw;
  }
}

OutputSet::~OutputSet() = default;

OutputFile& OutputSet::Add(const std::filesystem::path& path) {
  m_files.push_back(std::make_unique<OutputFile>(path));
  return *m_files.back();
}

void OutputSet::Commit() {
  std::vector<std::filesystem::path> folders;
  for (const auto& file : m_files) {
    if (file->m_kind != OutputFile::Kind::direct) folders.push_back(file->m_folder);
  }
  try {
    const FolderLocks lock(folders);
    for (const auto& file : m_files) file->Prepare();
    for (const auto& file : m_files) file->Publish();
  } catch (const EFileError&) {
    for (const auto& file : m_files) file->Discard();
    throw;
  }
}

}  // namespace orvinel
