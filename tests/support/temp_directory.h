#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvinel::testing {

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  // The directory as the program shows a chosen directory: with a trailing "/".
  std::string PathWithSlash() const { return m_path.string() + "/"; }

 private:
  std::filesystem::path m_path;
};

void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);
// The names of a folder's entries, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// ../shared/realworld/<sub>, or empty when the shared folder is not there.
std::filesystem::path RealWorldDirectory(const std::string& sub);

}  // namespace orvinel::testing
