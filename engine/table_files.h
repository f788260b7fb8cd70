#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace orvinel::engine {

// The regular files of a directory, by name, as one listing.
class DirectoryListing {
 public:
  // Lists the directory now. Raises EDBEngineError (DBIERR_DIRNOACCESS) when it cannot be read.
  static std::shared_ptr<const DirectoryListing> Read(const std::filesystem::path& directory);

  // File names as on disk, sorted.
  const std::vector<std::string>& Names() const { return m_names; }
  // The name equal to `name` ignoring case: the exact name when it exists, else the first such
  // name in sorted order; null when there is none.
  const std::string* Find(const std::string& name) const;
  // The names whose part before the last "." equals `stem` ignoring case, sorted.
  std::vector<std::string> WithStem(const std::string& stem) const;

 private:
  // Positions in m_names, ordered by name (or stem) with letter case ignored: a folder of
  // thousands of tables is looked up by binary search, and the index costs four bytes a file.
  using NameIndex = std::vector<std::uint32_t>;
  std::vector<std::string> Lookup(const NameIndex& index, bool stems, const std::string& key) const;

  std::vector<std::string> m_names;
  NameIndex m_by_name;
  NameIndex m_by_stem;  // names with a "." only
};

// The listings a session has made, reused while the directory's modification time shows no file
// added, removed or renamed since, so a run over a folder of thousands of tables lists it once.
class DirectoryListings {
 public:
  // The directory's listing, kept or made now; raises as DirectoryListing::Read does.
  std::shared_ptr<const DirectoryListing> Of(const std::filesystem::path& directory);

  // While it lives, the directory's listing as it was when the hold began, looked at again by no
  // one: the several files of one table are looked up in one listing, not one look each.
  class Hold {
   public:
    // Holds nothing when `listings` is null or the directory cannot be listed.
    Hold(DirectoryListings* listings, const std::filesystem::path& directory);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    DirectoryListings* m_listings = nullptr;
    std::string m_key;
  };

 private:
  struct Held {
    int holds = 0;
    std::shared_ptr<const DirectoryListing> listing;
  };
  std::map<std::string, Held> m_held;

  struct Kept {
    timespec modified{};
    dev_t device = 0;
    ino_t inode = 0;
    std::shared_ptr<const DirectoryListing> listing;
  };
  static constexpr std::size_t kKeptListings = 16;
  std::map<std::string, Kept> m_by_directory;
};

// The listing of the directory: `kept`'s, or without it one made now.
std::shared_ptr<const DirectoryListing> ListingOf(const std::filesystem::path& directory, DirectoryListings* kept);

// The file of that name in the directory, matched without regard to letter case (tables copied
// from DOS disks mix cases: ROMAN8.db, fk4.XG0). The exact name wins when it exists.
std::optional<std::filesystem::path> FindFileIgnoringCase(const std::filesystem::path& directory,
                                                           const std::string& name, DirectoryListings* kept);

// Files of the directory whose extension matches `extension_pattern` ("X??" matches X02, XG0,
// x01), ignoring case; `base` is the file name without extension, also matched ignoring case.
std::vector<std::filesystem::path> FindFamilyFiles(const std::filesystem::path& directory, const std::string& base,
                                                   const std::string& extension_pattern, DirectoryListings* kept);

// At most `max_bytes` bytes from the start of the file, opened read-only. A missing or unreadable
// file raises EDBEngineError naming it.
std::vector<std::uint8_t> ReadFileHead(const std::filesystem::path& path, std::size_t max_bytes);

// Size of a file in bytes; raises EDBEngineError when it cannot be read.
std::uint64_t FileSize(const std::filesystem::path& path);

bool EqualsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace orvinel::engine
