#include "engine/table_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "common/ascii_text.h"
#include "engine/dbi_errors.h"

namespace orvinel::engine {
namespace {

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

[[noreturn]] void RaiseOpenError(const std::filesystem::path& path, int error) {
  const DBIResult code = error == ENOENT || error == ENOTDIR ? DBIERR_NOSUCHFILE
                         : error == EACCES || error == EPERM ? DBIERR_OSEACCES
                                                             : DBIERR_UNKNOWNFILE;
  throw EDBEngineError(code, {{"File", path.string()}});
}

bool MatchesPattern(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (pattern[i] != '?' && UpperChar(pattern[i]) != UpperChar(text[i])) return false;
  }
  return true;
}

}  // namespace

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

namespace {

bool operator<(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}
bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

[[noreturn]] void RaiseDirectoryError(const std::filesystem::path& directory) {
  throw EDBEngineError(DBIERR_DIRNOACCESS, {{"Directory", directory.string()}});
}

// The part of a name before its last "."; the whole name when it has none.
std::string_view StemOf(std::string_view name) { return name.substr(0, name.rfind('.')); }

// Orders texts as their upper-cased forms would be ordered.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(UpperChar(x)) < static_cast<unsigned char>(UpperChar(y));
  });
}

bool IsRegularFile(int directory_fd, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(directory_fd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::shared_ptr<const DirectoryListing> DirectoryListing::Read(const std::filesystem::path& directory) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) RaiseDirectoryError(directory);
  auto listing = std::make_shared<DirectoryListing>();
  while (const dirent* entry = ::readdir(stream)) {
    if (IsRegularFile(::dirfd(stream), *entry)) listing->m_names.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  std::sort(listing->m_names.begin(), listing->m_names.end());
  const std::vector<std::string>& names = listing->m_names;
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    listing->m_by_name.push_back(i);
    if (names[i].find('.') != std::string::npos) listing->m_by_stem.push_back(i);
  }
  std::stable_sort(listing->m_by_name.begin(), listing->m_by_name.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return LessIgnoringCase(names[a], names[b]); });
  std::stable_sort(listing->m_by_stem.begin(), listing->m_by_stem.end(), [&](std::uint32_t a, std::uint32_t b) {
    return LessIgnoringCase(StemOf(names[a]), StemOf(names[b]));
  });
  return listing;
}

namespace {

// "dir/" and "dir" are one directory, listed once.
std::string ListingKey(const std::filesystem::path& directory) {
  std::string key = directory.string();
  if (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

DirectoryListings::Hold::Hold(DirectoryListings* listings, const std::filesystem::path& directory) {
  if (listings == nullptr) return;
  std::string key = ListingKey(directory);
  if (const auto held = listings->m_held.find(key); held != listings->m_held.end()) {
    ++held->second.holds;
  } else {
    try {
      auto listing = listings->Of(directory);
      listings->m_held.emplace(key, Held{1, std::move(listing)});
    } catch (const EDBEngineError&) {
      return;
    }
  }
  m_listings = listings;
  m_key = std::move(key);
}

DirectoryListings::Hold::~Hold() {
  if (m_listings == nullptr) return;
  const auto held = m_listings->m_held.find(m_key);
  if (--held->second.holds == 0) m_listings->m_held.erase(held);
}

std::shared_ptr<const DirectoryListing> DirectoryListings::Of(const std::filesystem::path& directory) {
  const std::string key = ListingKey(directory);
  if (const auto held = m_held.find(key); held != m_held.end()) return held->second.listing;
  struct stat before {};
  if (::stat(directory.c_str(), &before) != 0 || !S_ISDIR(before.st_mode)) RaiseDirectoryError(directory);
  if (const auto it = m_by_directory.find(key);
      it != m_by_directory.end() && it->second.modified == before.st_mtim && it->second.device == before.st_dev &&
      it->second.inode == before.st_ino) {
    return it->second.listing;
  }

  // The file system stamps changes with the coarse clock: a listing may be reused only when the
  // directory's last change is older than the listing, else a change in the same clock tick
  // would go unseen.
  timespec started{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &started);
  auto listing = DirectoryListing::Read(directory);
  if (before.st_mtim < started) {
    if (m_by_directory.size() >= kKeptListings) m_by_directory.erase(m_by_directory.begin());
    m_by_directory[key] = {before.st_mtim, before.st_dev, before.st_ino, listing};
  }
  return listing;
}

std::shared_ptr<const DirectoryListing> ListingOf(const std::filesystem::path& directory, DirectoryListings* kept) {
  return kept != nullptr ? kept->Of(directory) : DirectoryListing::Read(directory);
}

std::vector<std::string> DirectoryListing::Lookup(const NameIndex& index, bool stems, const std::string& key) const {
  const auto text = [&](std::uint32_t position) {
    return stems ? StemOf(m_names[position]) : std::string_view(m_names[position]);
  };
  const auto first = std::lower_bound(index.begin(), index.end(), key, [&](std::uint32_t position, const std::string& k) {
    return LessIgnoringCase(text(position), k);
  });
  const auto last = std::upper_bound(first, index.end(), key, [&](const std::string& k, std::uint32_t position) {
    return LessIgnoringCase(k, text(position));
  });
  std::vector<std::string> names;
  for (auto it = first; it != last; ++it) names.push_back(m_names[*it]);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> DirectoryListing::WithStem(const std::string& stem) const {
  return Lookup(m_by_stem, true, stem);
}

const std::string* DirectoryListing::Find(const std::string& name) const {
  const auto first = std::lower_bound(m_by_name.begin(), m_by_name.end(), name,
                                      [&](std::uint32_t position, const std::string& key) {
                                        return LessIgnoringCase(m_names[position], key);
                                      });
  const std::string* found = nullptr;
  for (auto it = first; it != m_by_name.end() && !LessIgnoringCase(name, m_names[*it]); ++it) {
    const std::string& match = m_names[*it];
    if (match == name) return &match;
    if (found == nullptr || match < *found) found = &match;  // a stable choice when several cases exist
  }
  return found;
}

std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& directory,
                                                           const std::string& name, DirectoryListings* kept) {
  std::shared_ptr<const DirectoryListing> listing;
  try {
    listing = ListingOf(directory, kept);
  } catch (const EDBEngineError&) {
    return std::nullopt;
  }
  const std::string* match = listing->Find(name);
  if (match == nullptr) return std::nullopt;
  return directory / *match;
}

std::vector<std::filesystem::path> FindFamilyFiles(const std::filesystem::path& directory, const std::string& base,
                                                   const std::string& extension_pattern, DirectoryListings* kept) {
  std::vector<std::filesystem::path> files;
  std::shared_ptr<const DirectoryListing> listing;
  try {
    listing = ListingOf(directory, kept);
  } catch (const EDBEngineError&) {
    return files;
  }
  for (const auto& name : listing->WithStem(base)) {
    if (MatchesPattern(name.substr(name.rfind('.') + 1), extension_pattern)) files.push_back(directory / name);
  }
  return files;
}

std::vector<std::uint8_t> ReadFileHead(const std::filesystem::path& path, std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseOpenError(path, errno);
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[65536];
  while (bytes.size() < max_bytes) {
    const std::size_t wanted = std::min(sizeof block, max_bytes - bytes.size());
    const ssize_t n = ::read(fd, block, wanted);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      RaiseOpenError(path, error == EISDIR ? ENOENT : error);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), block, block + n);
  }
  ::close(fd);
  return bytes;
}

std::uint64_t FileSize(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) RaiseOpenError(path, errno);
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace orvinel::engine
